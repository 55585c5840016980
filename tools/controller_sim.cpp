// A stand-in for the shutter controller: opens a pseudo-terminal, prints the
// device to give the panel as KELVORIA_PORT1, and reports every byte it gets.
// It never writes to the line.
//
//   kelvoria-controller-sim [--record FILE] [--path-file FILE] [--baud N]
//
// With --baud the line runs at N baud, ten bits a byte: a byte reaches the
// controller every 10/N s, and what the sender writes faster waits. As in a
// UART, a few bytes (kFifo) wait on this side of the line; while they do, the
// pseudo-terminal's output is stopped, so the sender's writes wait too, and
// resume as each byte leaves. Every byte is reported, and recorded, as it
// reaches the controller.
//
// Ends on Ctrl-C, on SIGTERM, or at end of input when standard input is a terminal.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <termios.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <string>

#include "bank.h"
#include "command_codes.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

std::string Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03lld", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<long long>(ms));
    return text;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: kelvoria-controller-sim [--record FILE] [--path-file FILE] [--baud N]\n");
    return 2;
}

// The bytes that may wait on this side of a paced line, as in a UART's FIFO.
constexpr std::size_t kFifo = 16;

// What the controller makes of each byte it gets, on standard output and in
// the record.
class Controller {
public:
    explicit Controller(FILE* record) : record_(record) {}

    void Take(const unsigned char* bytes, std::size_t count) {
        if (count == 0) {
            return;
        }
        if (record_) {
            std::fwrite(bytes, 1, count, record_);
            std::fflush(record_);
        }
        for (std::size_t i = 0; i < count; ++i) {
            const auto meaning = kelvoria::Decode(bytes[i]);
            if (meaning.kind == kelvoria::CommandMeaning::Kind::ShutterOpen ||
                meaning.kind == kelvoria::CommandMeaning::Kind::ShutterClose) {
                open_now_[static_cast<std::size_t>(meaning.shutter - 1)] =
                    meaning.kind == kelvoria::CommandMeaning::Kind::ShutterOpen;
            }
            std::string shutters;
            for (std::size_t s = 0; s < open_now_.size(); ++s) {
                shutters += std::to_string(s + 1) + (open_now_[s] ? ":open " : ":shut ");
            }
            std::printf("%s  0x%02x  %-22s  %s\n", Now().c_str(), bytes[i],
                        kelvoria::DescribeByte(bytes[i]).c_str(), shutters.c_str());
        }
        std::fflush(stdout);
    }

private:
    FILE* record_;
    std::array<bool, kelvoria::kShutterCount> open_now_{};
};

// A line at a given rate between the pseudo-terminal and the controller.
class PacedLine {
public:
    using Clock = std::chrono::steady_clock;

    PacedLine(long baud, int slave)
        : byte_time_(std::chrono::nanoseconds(10'000'000'000LL / baud)), slave_(slave) {}
    PacedLine(const PacedLine&) = delete;
    PacedLine& operator=(const PacedLine&) = delete;

    void Arrived(const unsigned char* bytes, std::size_t count) {
        if (waiting_.empty() && count > 0) {
            next_ = Clock::now() + byte_time_;  // an idle line starts at once
        }
        waiting_.insert(waiting_.end(), bytes, bytes + count);
        most_waiting_ = std::max(most_waiting_, waiting_.size());
        Gate();
    }

    // Hands the controller every byte whose time has come.
    void Send(Controller& controller) {
        const auto now = Clock::now();
        while (!waiting_.empty() && now >= next_) {
            const unsigned char byte = waiting_.front();
            waiting_.pop_front();
            controller.Take(&byte, 1);
            next_ += byte_time_;
        }
        Gate();
    }

    // Milliseconds until the next byte is due, or `idle` with none waiting.
    int Timeout(int idle) const {
        if (waiting_.empty()) {
            return idle;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(next_ - Clock::now());
        return static_cast<int>(std::clamp<long long>(left.count(), 0, idle));
    }

    std::size_t MostWaiting() const { return most_waiting_; }

    ~PacedLine() {
        if (stopped_) {
            tcflow(slave_, TCOON);
        }
    }

private:
    // Stops the pseudo-terminal's output while the FIFO is full, and starts
    // it again once a byte has left.
    void Gate() {
        const bool full = waiting_.size() >= kFifo;
        if (full != stopped_ && tcflow(slave_, full ? TCOOFF : TCOON) == 0) {
            stopped_ = full;
        }
    }

    std::chrono::nanoseconds byte_time_;
    int slave_;
    std::deque<unsigned char> waiting_;
    Clock::time_point next_{};
    bool stopped_ = false;
    std::size_t most_waiting_ = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
    const char* record_path = nullptr;
    const char* path_file = nullptr;
    long baud = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--record" && i + 1 < argc) {
            record_path = argv[++i];
        } else if (arg == "--path-file" && i + 1 < argc) {
            path_file = argv[++i];
        } else if (arg == "--baud" && i + 1 < argc) {
            char* end = nullptr;
            errno = 0;
            baud = std::strtol(argv[++i], &end, 10);
            if (errno != 0 || *end != '\0' || end == argv[i] || baud < 10 || baud > 4'000'000) {
                std::fprintf(stderr, "kelvoria-controller-sim: --baud takes 10 to 4000000\n");
                return 2;
            }
        } else {
            return Usage();
        }
    }

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::fprintf(stderr, "kelvoria-controller-sim: no pseudo-terminal: %s\n",
                     std::strerror(errno));
        return 1;
    }
    const char* device = ptsname(master);
    // Holding the other side open keeps the line up between two panels.
    const int keep = open(device, O_RDWR | O_NOCTTY);
    if (keep < 0) {
        std::fprintf(stderr, "kelvoria-controller-sim: %s: %s\n", device, std::strerror(errno));
        return 1;
    }
    FILE* record = nullptr;
    if (record_path && !(record = std::fopen(record_path, "wb"))) {
        std::fprintf(stderr, "kelvoria-controller-sim: %s: %s\n", record_path,
                     std::strerror(errno));
        return 1;
    }
    if (path_file) {
        FILE* f = std::fopen(path_file, "w");
        if (!f) {
            std::fprintf(stderr, "kelvoria-controller-sim: %s: %s\n", path_file,
                         std::strerror(errno));
            return 1;
        }
        std::fprintf(f, "%s\n", device);
        std::fclose(f);
    }
    std::printf("controller on %s  (start the panel with KELVORIA_PORT1=%s)\n", device, device);
    std::fflush(stdout);

    struct sigaction action {};
    action.sa_handler = OnSignal;
    if (sigaction(SIGINT, &action, nullptr) != 0 || sigaction(SIGTERM, &action, nullptr) != 0) {
        std::perror("kelvoria-controller-sim: sigaction");
        return 1;
    }

    const bool watch_input = isatty(STDIN_FILENO);
    Controller controller(record);
    std::optional<PacedLine> line;
    if (baud > 0) {
        line.emplace(baud, keep);
    }
    while (!g_stop) {
        pollfd fds[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int ready = poll(fds, watch_input ? 2 : 1, line ? line->Timeout(500) : 500);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (watch_input && (fds[1].revents & (POLLIN | POLLHUP))) {
            char discard[64];
            if (read(STDIN_FILENO, discard, sizeof discard) <= 0) {
                break;  // end of input
            }
        }
        if (fds[0].revents & POLLIN) {
            unsigned char bytes[256];
            const ssize_t got = read(master, bytes, sizeof bytes);
            if (got > 0 && line) {
                line->Arrived(bytes, static_cast<std::size_t>(got));
            } else if (got > 0) {
                controller.Take(bytes, static_cast<std::size_t>(got));
            }
        }
        if (line) {
            line->Send(controller);
        }
    }
    if (line) {
        std::printf("at most %zu bytes waited for the line\n", line->MostWaiting());
        line.reset();
    }
    if (record) {
        std::fclose(record);
    }
    close(keep);
    close(master);
    std::printf("controller stopped\n");
    return 0;
}

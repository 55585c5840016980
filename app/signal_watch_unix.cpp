// SIGTERM, SIGINT (Ctrl-C), SIGHUP (the terminal closed) and SIGQUIT (Ctrl-\)
// reach the main thread through a self-pipe: the handler only writes the
// signal's number to the pipe, and a socket notifier reads it where events
// are handled.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <string>

#include "signal_watch.h"
#include "voice.h"

namespace kelvoria {

namespace {

// The pipe's two ends. Global because a signal handler can reach nothing else.
int g_read_end = -1;
int g_write_end = -1;

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

extern "C" void OnSignal(int signal) {
    const int saved = errno;
    const char number = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t ignored = ::write(g_write_end, &number, 1);
    errno = saved;
}

// A standard descriptor the panel was started without gets /dev/null in its
// place. Otherwise the next descriptor opened takes its number: the pipe
// below would take standard error's, every line said would be read as an
// ending signal, and the sound player would inherit it as its own.
void FillStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            if (::dup2(null, fd) < 0) {
                Say("standard descriptor " + std::to_string(fd) +
                    " is closed and could not be given /dev/null: " + std::strerror(errno));
            }
            ::close(null);
        }
    }
}

void SayUnwatched(const char* step, const char* what) {
    Say(std::string("the ending signals cannot be watched (") + step + ": " + std::strerror(errno) +
        "); " + what);
}

}  // namespace

void SignalWatch::Catch() {
    FillStandardDescriptors();
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        SayUnwatched("pipe", "they end the panel without closing the port");
        return;
    }
    g_read_end = ends[0];
    g_write_end = ends[1];
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kEndingSignals) {
        if (::sigaction(signal, &action, nullptr) != 0) {
            SayUnwatched("sigaction", "one of them ends the panel without closing the port");
        }
    }
    // A closed terminal or pipe on standard error must not kill the panel
    // before it has closed the port: the write fails instead.
    ::signal(SIGPIPE, SIG_IGN);
}

// The pipe and the handlers stay for the rest of the program: a signal that
// comes after the watch is gone finds a pipe nobody reads, and nothing else.
void SignalWatch::Release() {}

void SignalWatch::Watch() {
    if (g_read_end < 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(g_read_end, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char drained[16];
        while (::read(g_read_end, drained, sizeof drained) > 0) {
        }
        RequestEnd();
    });
}

}  // namespace kelvoria

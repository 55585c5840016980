#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "failure.h"
#include "port_device_unix.h"
#include "serial_link.h"

namespace kelvoria {
namespace {

// A pseudo-terminal whose other side the test reads, named to the link
// through KELVORIA_PORT1 as the panel's users do.
class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master_);
        unlockpt(master_);
        path_ = ptsname(master_);
        keep_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
    }
    ~PseudoTerminal() {
        close(keep_);
        close(master_);
    }
    const std::string& path() const { return path_; }
    std::vector<std::uint8_t> Read(std::size_t want) {
        std::vector<std::uint8_t> got;
        while (got.size() < want) {
            pollfd fd{master_, POLLIN, 0};
            if (poll(&fd, 1, 2000) <= 0) {
                break;
            }
            std::uint8_t buffer[64];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }
    int master() const { return master_; }
    termios Settings() const {
        termios t{};
        tcgetattr(keep_, &t);
        return t;
    }

private:
    int master_ = -1, keep_ = -1;
    std::string path_;
};

void OpenOn(SerialLink& link, const std::string& device) {
    setenv("KELVORIA_PORT1", device.c_str(), 1);
    link.SetSettings("9600,N,8,1");
    link.SetCommPort(1);
    link.SetPortOpen(true);
}

FailureCode OpenFailure(const std::string& device) {
    SerialLink link;
    try {
        OpenOn(link, device);
    } catch (const PanelFailure& failure) {
        EXPECT_FALSE(failure.description().empty());
        EXPECT_NE(failure.message().find(device), std::string::npos) << failure.message();
        return failure.code();
    }
    ADD_FAILURE() << device << " opened";
    return FailureCode::Internal;
}

// Only the names: none of these devices is opened.
TEST(SerialLink, PortNumberNamesItsDeviceAndOnlyPort1CanBeRenamed) {
    struct Case {
        const char* port1;  // KELVORIA_PORT1, or unset
        std::int16_t port;
        const char* device;
    };
    const Case cases[] = {
        {nullptr, 1, "/dev/ttyS0"},
        {nullptr, 2, "/dev/ttyS1"},
        {"", 1, ""},  // exactly as given: opening it is refused
        {"/dev/ttyUSB0", 1, "/dev/ttyUSB0"},
        {"/dev/ttyUSB0", 2, "/dev/ttyS1"},
    };
    for (const Case& c : cases) {
        if (c.port1 != nullptr) {
            setenv("KELVORIA_PORT1", c.port1, 1);
        } else {
            unsetenv("KELVORIA_PORT1");
        }
        EXPECT_EQ(SerialLink::DeviceFor(c.port).toStdString(), c.device)
            << "port " << c.port << ", KELVORIA_PORT1 " << (c.port1 ? c.port1 : "unset");
    }
    unsetenv("KELVORIA_PORT1");
}

// What the operator reads when the device is not there: the default device's
// absence names the setting that fixes it; a device the user named does not
// send them back to the setting they already used.
TEST(SerialLink, AMissingDefaultDeviceNamesTheSettingThatFixesIt) {
    using port_device::DeviceChoice;
    struct Case {
        int error;
        DeviceChoice choice;
        FailureCode code;
        bool names_setting;
    };
    const Case cases[] = {
        {ENOENT, DeviceChoice::Default, FailureCode::PortMissing, true},
        {ENOTDIR, DeviceChoice::Default, FailureCode::PortMissing, true},
        {ENOENT, DeviceChoice::Named, FailureCode::PortMissing, false},
        {EACCES, DeviceChoice::Default, FailureCode::PortNoPermission, false},
    };
    for (const Case& c : cases) {
        const PanelFailure failure = port_device::DescribeMissing("/dev/ttyS0", c.error, c.choice);
        EXPECT_EQ(failure.code(), c.code) << c.error;
        EXPECT_EQ(failure.message().find("KELVORIA_PORT1=") != std::string::npos, c.names_setting)
            << failure.message();
        EXPECT_EQ(failure.message().rfind("Error 1", 0), 0u) << failure.message();
    }
}

// KELVORIA_PORT1 set to nothing is a slip in the setting: the panel must not
// fall back to the default device, which may be another line altogether.
TEST(SerialLink, AnEmptyPortSettingIsRefusedNotTakenAsTheDefault) {
    setenv("KELVORIA_PORT1", "", 1);
    // Never the machine's own line, even when this is wrong.
    ASSERT_EQ(SerialLink::DeviceFor(1).toStdString(), "");
    SerialLink link;
    link.SetSettings("9600,N,8,1");
    link.SetCommPort(1);
    try {
        link.SetPortOpen(true);
        ADD_FAILURE() << "an empty KELVORIA_PORT1 opened "
                      << SerialLink::DeviceFor(1).toStdString();
    } catch (const PanelFailure& failure) {
        EXPECT_EQ(failure.code(), FailureCode::PortMissing);
        EXPECT_NE(failure.message().find("KELVORIA_PORT1"), std::string::npos) << failure.message();
    }
    EXPECT_FALSE(link.PortOpen());
    unsetenv("KELVORIA_PORT1");
}

TEST(SerialLink, SetsTheLineAndDeliversAllFourteenCodesInOrder) {
    PseudoTerminal pty;
    SerialLink link;
    OpenOn(link, pty.path());
    ASSERT_TRUE(link.PortOpen());

    const termios t = pty.Settings();
    EXPECT_EQ(cfgetospeed(&t), B9600);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & PARENB);
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_oflag & OPOST);  // raw: nothing added or translated
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));

    const std::vector<std::uint8_t> codes = {0x47, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85,
                                             0x87, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95};
    for (std::uint8_t code : codes) {
        link.Output(code);
    }
    EXPECT_EQ(pty.Read(codes.size()), codes);
    link.SetPortOpen(false);
    EXPECT_FALSE(link.PortOpen());
}

// The line runs on the settings it is given, and what may wait ahead of it
// is what it sends in 100 ms (one byte at least, which a 50 baud line sends
// in 200 ms). A text that names no line is refused as it stands,
// and the line keeps what it had. A pseudo-terminal keeps the speed and the
// stop bits it is set to (Linux's always frames 8 bits with no parity,
// whatever it is told).
TEST(SerialLink, RunsOnTheSettingsGivenWithItsBoundsFromThem) {
    struct Case {
        const char* settings;
        speed_t speed;
        bool two_stop;
        long queue;
    };
    const Case cases[] = {
        {"9600,N,8,1", B9600, false, 96}, {"1200,N,8,1", B1200, false, 12},
        {"9600,E,7,2", B9600, true, 87},  {"2400,o,8,2", B2400, true, 20},
        {"110,N,5,1", B110, false, 1},    {"50,N,8,1", B50, false, 1},
    };
    for (const Case& c : cases) {
        PseudoTerminal pty;
        SerialLink link;
        setenv("KELVORIA_PORT1", pty.path().c_str(), 1);
        link.SetSettings(c.settings);
        EXPECT_EQ(link.QueueLimit(), c.queue) << c.settings;
        link.SetCommPort(1);
        link.SetPortOpen(true);
        const termios t = pty.Settings();
        EXPECT_EQ(cfgetospeed(&t), c.speed) << c.settings;
        EXPECT_EQ(bool(t.c_cflag & CSTOPB), c.two_stop) << c.settings;
        link.SetPortOpen(false);
    }

    SerialLink link;
    link.SetSettings("1200,N,8,1");
    for (const char* malformed : {"", "9600", "9600,N,8,1,1", "0,N,8,1", "9600,X,8,1", "9600,N,9,1",
                                  "9600,N,8,3", "9600,N,8,1.5", " 9600,N,8,1"}) {
        try {
            link.SetSettings(malformed);
            ADD_FAILURE() << '"' << malformed << "\" was taken";
        } catch (const PanelFailure& failure) {
            EXPECT_EQ(failure.code(), FailureCode::PortSettingsRejected) << malformed;
            EXPECT_NE(failure.message().find(malformed), std::string::npos) << failure.message();
        }
        EXPECT_EQ(link.QueueLimit(), 12) << malformed;
    }
}

TEST(SerialLink, RefusesMissingBusyAndNonSerialDevices) {
    const auto dir = std::filesystem::temp_directory_path() / "kelvoria-link-test";
    std::filesystem::create_directories(dir);
    const auto file = dir / "not-a-port";
    { std::ofstream(file) << "keep me"; }

    EXPECT_EQ(OpenFailure((dir / "missing").string()), FailureCode::PortMissing);
    // A file where a folder should be: the device is missing, the file no line.
    EXPECT_EQ(OpenFailure((file / "ttyUSB0").string()), FailureCode::PortMissing);
    EXPECT_EQ(OpenFailure(file.string()), FailureCode::NotASerialLine);
    EXPECT_EQ(OpenFailure(dir.string()), FailureCode::NotASerialLine);
    std::ifstream back(file);
    std::string text((std::istreambuf_iterator<char>(back)), {});
    EXPECT_EQ(text, "keep me");

    PseudoTerminal pty;
    SerialLink first;
    OpenOn(first, pty.path());
    EXPECT_EQ(OpenFailure(pty.path()), FailureCode::PortInUse);
    first.Output(0x80);  // the first holder goes on undisturbed
    EXPECT_EQ(pty.Read(1), std::vector<std::uint8_t>{0x80});
    std::filesystem::remove_all(dir);
}

TEST(SerialLink, WriteAfterTheLineVanishesFails) {
    auto pty = std::make_unique<PseudoTerminal>();
    SerialLink link;
    OpenOn(link, pty->path());
    pty.reset();  // the other side goes, as an unplugged adapter does
    try {
        link.Output(0x80);
        link.Output(0x81);
        ADD_FAILURE() << "writes to a vanished line succeeded";
    } catch (const PanelFailure& failure) {
        EXPECT_EQ(failure.code(), FailureCode::WriteFailed) << failure.message();
    }
}

// Whether a descriptor still names the open line: what is queued can only be
// dropped through it.
bool IsOpenLine(int fd) {
    return fcntl(fd, F_GETFD) != -1 && isatty(fd);
}

TEST(SerialLink, ReadsABareNameInDevAndTakesPathsAsBytes) {
    PseudoTerminal pty;
    // A file named like the device in the current folder must not be taken.
    const auto dir = std::filesystem::temp_directory_path() / "kelvoria-link-names";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "pts");
    const std::string bare = pty.path().substr(std::string("/dev/").size());
    { std::ofstream(dir / bare) << "not the port"; }
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    // A link whose name is not valid UTF-8.
    const std::string odd = (dir / "port\xff\xfe").string();
    std::filesystem::create_symlink(pty.path(), odd);

    for (const std::string& name : {bare, odd}) {
        SerialLink link;
        OpenOn(link, name);
        link.Output(0x93);
        EXPECT_EQ(pty.Read(1), std::vector<std::uint8_t>{0x93}) << name;
        link.SetPortOpen(false);
    }
    // A link named from the folder below it: taken from the current folder,
    // as the shell would, not from /dev.
    std::filesystem::create_symlink(pty.path(), dir / "port-above");
    std::filesystem::current_path(dir / "pts");
    {
        SerialLink link;
        EXPECT_NO_THROW(OpenOn(link, "../port-above"));
        if (link.PortOpen()) {
            link.Output(0x95);
            EXPECT_EQ(pty.Read(1), std::vector<std::uint8_t>{0x95});
        }
    }
    std::filesystem::current_path(previous);
    std::ifstream back(dir / bare);
    std::string text((std::istreambuf_iterator<char>(back)), {});
    EXPECT_EQ(text, "not the port");

    // A path whose lock file's name would be longer than a file name may be.
    auto deep = dir;
    for (int i = 0; i < 3; ++i) {
        deep /= std::string(90, 'd');
    }
    std::filesystem::create_directories(deep.parent_path());
    std::filesystem::create_symlink(pty.path(), deep);
    SerialLink link;
    setenv("KELVORIA_PORT1", deep.c_str(), 1);
    link.SetSettings("9600,N,8,1");
    link.SetCommPort(1);
    // Taken by its own name, the link's length does not matter.
    EXPECT_NO_THROW(link.SetPortOpen(true));
    link.SetPortOpen(false);
    std::filesystem::remove_all(dir);
}

TEST(SerialLink, TakesALockFileNameOf255CharactersAndRefusesOneLonger) {
    // Device nodes of their own with long names, made where the test may.
    // Outside its own file system a pseudo-terminal does not open: what is
    // tested is only whether the name passes, before any open.
    const auto dir = std::filesystem::temp_directory_path() / "kelvoria-link-long";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    PseudoTerminal pty;
    struct stat info {};
    ASSERT_EQ(stat(pty.path().c_str(), &info), 0);
    // The lock file is LCK.. and the node's own path with every / made _.
    const std::string prefix = std::filesystem::canonical(dir).string() + "/";
    for (const std::size_t lock_name : {255u, 256u}) {
        const std::string node =
            prefix + std::string(lock_name - std::string("LCK..").size() - prefix.size(), 'n');
        if (mknod(node.c_str(), S_IFCHR | 0600, info.st_rdev) != 0) {
            GTEST_SKIP() << "cannot make a device node here";
        }
        SerialLink link;
        FailureCode code = FailureCode::Internal;
        try {
            OpenOn(link, node);
        } catch (const PanelFailure& failure) {
            code = failure.code();
        }
        EXPECT_EQ(code == FailureCode::PortPathTooLong, lock_name > 255)
            << "a lock file name of " << lock_name << " characters";
        link.SetPortOpen(false);
    }
    std::filesystem::remove_all(dir);
}

// A driver's queue the test scripts over time: it starts at `start` bytes
// and the line takes `per_second` of them, after `pause` s with nothing taken,
// and no more than `stop_after` when that is set.
struct ScriptedQueue {
    long start = 0;
    double per_second = 0;
    double pause = 0;
    long stop_after = -1;
    std::chrono::steady_clock::time_point from = std::chrono::steady_clock::now();
    int discards = 0;
    int discards_on_closed_port = 0;
    long Now() const {
        const double t =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        if (start < 0 || t < pause) {
            return start;
        }
        long taken = static_cast<long>((t - pause) * per_second);
        if (stop_after >= 0) {
            taken = std::min(taken, stop_after);
        }
        return std::max(0L, start - taken);
    }
    OutputQueue Queue() {
        return {[this](int) { return Now(); },
                [this](int fd) {
                    ++discards;
                    discards_on_closed_port += IsOpenLine(fd) ? 0 : 1;
                    start = 0;
                }};
    }
};

// A write waits while the driver's queue is full (what the line sends in
// 100 ms) and goes on once the line has taken a byte: however long the queue
// and however slow the line, only a line that takes nothing for 2 s is a
// stall. What a stall leaves queued is dropped.
TEST(SerialLink, AFullQueueWaitsForTheLineAndOnlyALineTakingNothingFor2SIsAStall) {
    struct Case {
        const char* what;
        const char* settings;
        long limit;  // bytes the line sends in 100 ms
        long queued;
        double per_second, pause;
        bool stalled;
        double least_wait, most_wait;
        long stop_after = -1;
    };
    const Case cases[] = {
        {"empty", "9600,N,8,1", 96, 0, 0, 0, false, 0, 0.05},
        {"the driver cannot tell", "9600,N,8,1", 96, -1, 0, 0, false, 0, 0.05},
        {"one below the limit", "9600,N,8,1", 96, 95, 0, 0, false, 0, 0.05},
        // 4,000 bytes, more than the line sends in 2 s, leaving fast.
        {"a full UART buffer, draining", "9600,N,8,1", 96, 4000, 40000, 0, false, 0.05, 1.0},
        {"at 1200 baud, a byte each 8 ms", "1200,N,8,1", 12, 20, 120, 0, false, 0.04, 1.0},
        {"a line that takes its first byte after 1.5 s", "9600,N,8,1", 96, 97, 1000, 1.5, false,
         1.4, 1.9},
        {"a line that takes nothing", "9600,N,8,1", 96, 200, 0, 0, true, 1.9, 5.0},
        {"a line that takes 100 bytes, then nothing", "9600,N,8,1", 96, 300, 1000, 0, true, 2.0,
         5.0, 100},
    };
    for (const Case& c : cases) {
        PseudoTerminal pty;
        ScriptedQueue queue;
        SerialLink link(queue.Queue());
        setenv("KELVORIA_PORT1", pty.path().c_str(), 1);
        link.SetSettings(c.settings);
        link.SetCommPort(1);
        link.SetPortOpen(true);
        EXPECT_EQ(link.QueueLimit(), c.limit) << c.what;
        queue.start = c.queued;
        queue.per_second = c.per_second;
        queue.pause = c.pause;
        queue.stop_after = c.stop_after;
        queue.from = std::chrono::steady_clock::now();
        const auto start = std::chrono::steady_clock::now();
        try {
            link.Output(0x80);
            EXPECT_FALSE(c.stalled) << c.what << ": passed";
            EXPECT_EQ(pty.Read(1), std::vector<std::uint8_t>{0x80}) << c.what;
            EXPECT_LT(queue.Now(), c.limit) << c.what << ": written with the queue full";
        } catch (const PanelFailure& failure) {
            EXPECT_TRUE(c.stalled) << c.what << ": " << failure.message();
            EXPECT_EQ(failure.code(), FailureCode::ControllerStalled) << failure.message();
            EXPECT_NE(failure.message().find("The controller has stopped accepting commands"),
                      std::string::npos);
        }
        const double waited =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(waited, c.least_wait) << c.what;
        EXPECT_LE(waited, c.most_wait) << c.what;
        EXPECT_EQ(queue.discards, c.stalled ? 1 : 0) << c.what;
        EXPECT_EQ(queue.discards_on_closed_port, 0) << c.what;
        queue.start = 0;  // the line has sent the rest
        link.SetPortOpen(false);
        EXPECT_FALSE(link.PortOpen());
    }
}

TEST(SerialLink, AFullBufferIsAStall) {
    PseudoTerminal pty;  // never read
    SerialLink link;
    OpenOn(link, pty.path());
    std::size_t sent = 0;
    try {
        for (; sent < 1'000'000; ++sent) {
            link.Output(0x47);
        }
        ADD_FAILURE() << "a line nobody reads took a million bytes";
    } catch (const PanelFailure& failure) {
        EXPECT_EQ(failure.code(), FailureCode::ControllerStalled) << failure.message();
    }
    EXPECT_GT(sent, 0u);
    link.SetPortOpen(false);
}

TEST(SerialLink, CloseWaitsForTheLineWithABound) {
    using Clock = std::chrono::steady_clock;
    const std::vector<std::uint8_t> codes = {0x47, 0x80, 0x82, 0x84, 0x90, 0x92, 0x94};
    // The test plays a driver that reports its queue: what its side of the
    // pseudo-terminal has not read yet.
    for (const bool resumes : {false, true}) {
        PseudoTerminal pty;
        std::atomic<long> written{0}, taken{0};
        int discards = 0;
        bool discarded_on_open_port = false;
        SerialLink link(OutputQueue{[&](int) { return written - taken; },
                                    [&](int fd) {
                                        ++discards;
                                        discarded_on_open_port = IsOpenLine(fd);
                                        OutputQueue::Driver().discard(fd);
                                    }});
        OpenOn(link, pty.path());
        for (std::uint8_t code : codes) {
            link.Output(code);
            ++written;
        }
        std::vector<std::uint8_t> got;
        Clock::time_point last_read;
        std::thread reader;
        if (resumes) {
            reader = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                while (got.size() < codes.size()) {
                    const auto some = pty.Read(1);
                    if (some.empty()) {
                        break;
                    }
                    got.insert(got.end(), some.begin(), some.end());
                    last_read = Clock::now();
                    taken += static_cast<long>(some.size());
                }
            });
        }
        const auto start = Clock::now();
        bool failed = false;
        try {
            link.SetPortOpen(false);
        } catch (const PanelFailure& failure) {
            failed = true;
            EXPECT_EQ(failure.code(), FailureCode::CloseFailed) << failure.message();
        }
        const auto closed = Clock::now();
        const double waited = std::chrono::duration<double>(closed - start).count();
        EXPECT_FALSE(link.PortOpen());
        if (resumes) {
            reader.join();
            EXPECT_FALSE(failed);
            EXPECT_EQ(got, codes);
            EXPECT_LE(last_read, closed) << "closed before the line had taken every byte";
            EXPECT_GE(waited, 0.4);
            EXPECT_EQ(discards, 0);
        } else {
            EXPECT_TRUE(failed);
            EXPECT_GE(waited, 1.5);
            EXPECT_LT(waited, 10.0);
            EXPECT_EQ(discards, 1);
            // Dropped before the port is closed: afterwards nothing can reach it.
            EXPECT_TRUE(discarded_on_open_port);
        }
    }
}

// What the close drops is counted in words: "1 byte ... was", "7 bytes ... were".
TEST(SerialLink, WhatTheCloseDropsIsCountedInWords) {
    const std::pair<long, std::string> cases[] = {
        {1, "1 byte still waiting for the line after 2 s was dropped"},
        {7, "7 bytes still waiting for the line after 2 s were dropped"},
    };
    for (const auto& [queued, words] : cases) {
        PseudoTerminal pty;
        SerialLink link(OutputQueue{[queued = queued](int) { return queued; }, [](int) {}});
        OpenOn(link, pty.path());
        try {
            link.SetPortOpen(false);
            ADD_FAILURE() << "a line that kept " << queued << " closed cleanly";
        } catch (const PanelFailure& failure) {
            EXPECT_EQ(failure.code(), FailureCode::CloseFailed);
            EXPECT_NE(failure.message().find(words), std::string::npos) << failure.message();
        }
    }
}

}  // namespace
}  // namespace kelvoria

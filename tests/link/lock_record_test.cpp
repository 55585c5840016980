/*
 * Checks how lock_record::Parse reads the lock records of the text, binary and library forms, and
 * how port_device::CheckLock treats a real lock file written into a temporary directory. A forked
 * child that stays alive and one already reaped give real process numbers for a running holder and
 * a gone one. Every form is tried fresh and an hour old. A running holder's lock must be refused
 * and left byte for byte, with the same modification time. A gone holder's lock, or one from an
 * earlier boot, must be removed. An unreadable lock must be refused with a command for removing
 * it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSysInfo>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "failure.h"
#include "lock_record.h"
#include "port_device_unix.h"

namespace kelvoria {
namespace {

using Form = lock_record::Holder::Form;

// The process number as its raw in-memory bytes, which make up the whole binary record with no
// newline.
std::string Binary(int process) {
    std::string bytes(sizeof process, '\0');
    std::memcpy(bytes.data(), &process, sizeof process);
    return bytes;
}

// The forms serial programs write, and records none of them reads.
TEST(LockRecord, ReadsTheFormsSerialProgramsWrite) {
    // For rows whose readable is false, the remaining fields are never compared and only fill the
    // struct.
    struct Case {
        const char* what;
        std::string bytes;
        bool readable;
        Form form;
        long process;
        const char* program;
        const char* host;
    };
    // Rows mark the bounds: 4194304 is read and 4194305 refused, 0 and negatives are refused, and
    // so is a record one byte past kMaxRecord, whatever its bytes.
    const Case cases[] = {
        {"text, ten columns", "      1234\n", true, Form::Text, 1234, "", ""},
        {"text, no newline", "1234", true, Form::Text, 1234, "", ""},
        {"text, name and user after", "      1234 minicom root\n", true, Form::Text, 1234,
         "minicom", ""},
        {"text, largest process", "   4194304\n", true, Form::Text, 4194304, "", ""},
        {"binary", Binary(1234), true, Form::Binary, 1234, "", ""},
        {"library, three lines", "1234\nterm\nhost-a\n", true, Form::Library, 1234, "term",
         "host-a"},
        {"library, five lines", "77\nterm\nhost-a\nmachine\nboot\n", true, Form::Library, 77,
         "term", "host-a"},
        {"empty", "", false, Form::Text, 0, "", ""},
        {"a newline", "\n", false, Form::Text, 0, "", ""},
        {"process 0", "         0\n", false, Form::Text, 0, "", ""},
        {"negative", "     -1234\n", false, Form::Text, 0, "", ""},
        {"beyond any process", "   4194305\n", false, Form::Text, 0, "", ""},
        {"words", "locked by me\n", false, Form::Text, 0, "", ""},
        {"binary 0", Binary(0), false, Form::Text, 0, "", ""},
        {"binary negative", Binary(-5), false, Form::Text, 0, "", ""},
        {"a NUL after the number", std::string("1234\0\n", 6), false, Form::Text, 0, "", ""},
        {"two numbers on two lines", "1234\n5678\n", false, Form::Text, 0, "", ""},
        {"library, no number", "x\nterm\nhost\n", false, Form::Text, 0, "", ""},
        {"too long", std::string(lock_record::kMaxRecord + 1, '1'), false, Form::Text, 0, "", ""},
    };
    for (const Case& c : cases) {
        const auto holder = lock_record::Parse(c.bytes);
        ASSERT_EQ(holder.has_value(), c.readable) << c.what;
        if (holder) {
            EXPECT_EQ(holder->form, c.form) << c.what;
            EXPECT_EQ(holder->process, c.process) << c.what;
            EXPECT_EQ(holder->program, c.program) << c.what;
            EXPECT_EQ(holder->host, c.host) << c.what;
        }
    }
    // What this panel writes beside its lock by name reads back as written.
    EXPECT_EQ(lock_record::TextRecord(1234), "      1234\n");
    // The largest accepted process survives the write and a read back.
    EXPECT_EQ(lock_record::Parse(lock_record::TextRecord(4194304))->process, 4194304);
}

// A process that runs until the test ends it, and one that has ended.
struct Processes {
    // live blocks in pause until the destructor kills it; dead exits at once and is reaped, so a
    // lock naming it has a holder that is gone.
    pid_t live = -1, dead = -1;
    Processes() {
        live = fork();
        if (live == 0) {
            // _exit in the children skips the exit handlers and stdio buffers that fork copied
            // from the test process.
            pause();
            _exit(0);
        }
        dead = fork();
        if (dead == 0) {
            _exit(0);
        }
        // Reaped so the child does not linger as a zombie, which would still hold its process
        // number.
        waitpid(dead, nullptr, 0);
    }
    ~Processes() {
        // SIGKILL ends the pause whatever the child does, and waitpid then reaps it.
        kill(live, SIGKILL);
        waitpid(live, nullptr, 0);
    }
};

std::string HostName() {
    char host[256] = {};
    // The buffer is zeroed and one byte is held back, so the name stays terminated even if
    // gethostname truncates it.
    gethostname(host, sizeof host - 1);
    return host;
}

// Every form of lock file, fresh and an hour old, of a running process and of
// one that is gone: a running holder's lock is refused and left exactly as it
// was, whatever its age; a gone one's is removed; one that cannot be read is
// refused, fresh or old, with the file and how to remove it.
TEST(LockRecord, ALockIsStaleOnlyWhenItsProcessIsGoneWhateverItsAge) {
    const Processes processes;
    const auto dir = std::filesystem::temp_directory_path() / "kelvoria-lock-table";
    // Cleared first so that no lock left by an earlier run is read.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string lock = (dir / "LCK..ttyS9").string();
    const std::string host = HostName();
    struct Form {
        const char* what;
        std::string (*record)(pid_t process, const std::string& host);
        const char* program;  // named in the refusal, or null
    };
    const Form forms[] = {
        {"text", [](pid_t p, const std::string&) { return lock_record::TextRecord(p); }, nullptr},
        {"text with name",
         [](pid_t p, const std::string&) {
             // Inserts at offset 10, right after the ten-column number and before its newline.
             return lock_record::TextRecord(p).insert(10, " minicom root");
         },
         "minicom"},
        {"binary", [](pid_t p, const std::string&) { return Binary(p); }, nullptr},
        {"library",
         [](pid_t p, const std::string& h) {
             // Carries this machine's current machine and boot ids, so only whether the process
             // runs decides if the lock is stale.
             return std::to_string(p) + "\nterm\n" + h + "\n" +
                    QSysInfo::machineUniqueId().toStdString() + "\n" +
                    QSysInfo::bootUniqueId().toStdString() + "\n";
         },
         "term"},
        {"library before machine ids",
         [](pid_t p, const std::string& h) { return std::to_string(p) + "\nterm\n" + h + "\n"; },
         "term"},
    };
    const auto Write = [&](const std::string& bytes, bool old) {
        std::ofstream(lock, std::ios::binary | std::ios::trunc) << bytes;
        if (old) {
            // Sets both the access time and the modification time an hour back.
            const timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
            utimensat(AT_FDCWD, lock.c_str(), times, 0);
        }
    };
    const auto Contents = [&] {
        std::ifstream in(lock, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    for (const Form& form : forms) {
        for (const bool old : {false, true}) {
            for (const bool running : {true, false}) {
                const pid_t process = running ? processes.live : processes.dead;
                const std::string what = std::string(form.what) + (old ? ", old" : ", fresh") +
                                         (running ? ", running" : ", gone");
                const std::string bytes = form.record(process, host);
                Write(bytes, old);
                // Taken before the check, so a refusal can be shown to leave the modification time
                // alone.
                struct stat before {};
                stat(lock.c_str(), &before);
                try {
                    // Returning means the lock was judged stale and removed; a refusal throws
                    // PanelFailure.
                    port_device::CheckLock("/dev/ttyS9", QString::fromStdString(lock));
                    EXPECT_FALSE(running) << what << ": a running holder's lock was passed";
                    EXPECT_FALSE(std::filesystem::exists(lock)) << what << ": left in place";
                } catch (const PanelFailure& failure) {
                    EXPECT_TRUE(running) << what << ": " << failure.message();
                    EXPECT_EQ(failure.code(), FailureCode::PortInUse) << what;
                    // For example "held by minicom, process 4321 (lock file …/LCK..ttyS9)"; forms
                    // that name no program say "a program" instead.
                    const std::string named =
                        (form.program ? std::string(form.program) : "a program") + ", process " +
                        std::to_string(process) + " (lock file " + lock + ")";
                    EXPECT_NE(failure.message().find("held by " + named), std::string::npos)
                        << what << ": " << failure.message();
                    struct stat after {};
                    ASSERT_EQ(stat(lock.c_str(), &after), 0) << what << ": removed";
                    EXPECT_EQ(Contents(), bytes) << what << ": rewritten";
                    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << what;
                }
            }
        }
    }
    // Records that Parse refuses: each one, fresh or old, must be refused with the rm hint and
    // left unchanged.
    for (const std::string& bytes : {std::string("garbage\n"), std::string(), std::string("0\n")}) {
        for (const bool old : {false, true}) {
            Write(bytes, old);
            try {
                port_device::CheckLock("/dev/ttyS9", QString::fromStdString(lock));
                ADD_FAILURE() << "an unreadable lock was passed: '" << bytes << "'";
            } catch (const PanelFailure& failure) {
                EXPECT_EQ(failure.code(), FailureCode::PortInUse) << failure.message();
                EXPECT_NE(failure.message().find("remove it with: rm " + lock), std::string::npos)
                    << failure.message();
            }
            EXPECT_EQ(Contents(), bytes);
        }
    }
    // A library record from an earlier start of this machine is stale.
    Write(std::to_string(processes.live) + "\nterm\n" + host + "\n" +
              QSysInfo::machineUniqueId().toStdString() + "\nan-earlier-boot\n",
          false);
    EXPECT_NO_THROW(port_device::CheckLock("/dev/ttyS9", QString::fromStdString(lock)));
    EXPECT_FALSE(std::filesystem::exists(lock));
    // Removes the temporary directory.
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kelvoria

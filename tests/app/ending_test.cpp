#include "ending.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "scripted_host.h"

namespace kelvoria::testing {
namespace {

using namespace std::chrono_literals;

// Qt's own lines, as Qt 6.4 says them.
const QString kNoPlatformFatal = QStringLiteral(
    "This application failed to start because no Qt platform plugin could be initialized. "
    "Reinstalling the application may fix this problem.\n\n"
    "Available platform plugins are: eglfs, linuxfb, minimal, offscreen, wayland, xcb.\n");
const QString kX11Broke =
    QStringLiteral("The X11 connection broke (error 1). Did the X11 server die?");
const QString kWaylandBroke =
    QStringLiteral("The Wayland connection broke. Did the Wayland compositor die?");
const QString kNoThread =
    QStringLiteral("QThread::start: Thread creation error: Resource temporarily unavailable");

// The panel played from a script (its window, port and pump), and the world
// the ending reaches: its lines kept, the process's end thrown as
// ProgramEnded, the display's connection broken on demand, and a main
// thread whose posted tasks the test runs. The panel's lifecycle is the
// program's: a box only while the ending allows one, the end through it.
class Script : public ScriptedHost, public EndingHost {
public:
    explicit Script(std::chrono::milliseconds bound = 30s) : ending(*this, bound) {}

    // EndingHost
    void Say(std::string_view text) override { Record("say " + std::string(text)); }
    void Print(const QString& line) override { Record("print " + line.toStdString()); }
    [[noreturn]] void EndProcess(int status) override {
        Record("end " + std::to_string(status) + (OnMainThread() ? " main" : " other"));
        throw ProgramEnded{status};
    }
    display_connection::Probe Connection() override {
        return [this]() -> std::optional<std::string> {
            if (broken) {
                return "X11 connection error 1";
            }
            return std::nullopt;
        };
    }
    bool OnMainThread() override { return std::this_thread::get_id() == main_; }
    bool ToMainThread(std::function<void()> task) override {
        {
            const std::lock_guard lock(mutex_);
            if (!application) {
                return false;
            }
            tasks_.push_back(std::move(task));
        }
        changed_.notify_all();
        return true;
    }

    // Lifecycle
    void ReportFailure(const PanelFailure& failure,
                       const std::optional<PanelFailure>& aside) override {
        ScriptedHost::ReportFailure(failure, aside);
        Record(std::string(ending.BoxesAllowed() ? "box " : "no box ") +
               std::to_string(failure.number()));
    }
    [[noreturn]] void EndProgram(int status) override { ending.EndProgram(status); }
    // SerialControl
    void SetPortOpen(bool open) override {
        if (!open) {
            Record(OnMainThread() ? "close main" : "close other");
        }
        ScriptedHost::SetPortOpen(open);
    }

    // Runs act on the main thread, as Qt calls the ending there; the status
    // the process ended with, if it did.
    std::optional<int> OnMain(const std::function<void()>& act) {
        try {
            act();
        } catch (const ProgramEnded& ended) {
            return ended.status;
        }
        return std::nullopt;
    }

    // Runs act on a thread of Qt's; the thread is over once it has returned
    // or ended the process.
    void OnQtThread(std::function<void()> act) {
        {
            const std::lock_guard lock(mutex_);
            ++running_;
        }
        threads_.emplace_back([this, act = std::move(act)] {
            try {
                act();
                Record("returned");
            } catch (const ProgramEnded&) {
                // recorded by EndProcess
            }
            {
                const std::lock_guard lock(mutex_);
                --running_;
            }
            changed_.notify_all();
        });
    }

    // The main thread's event loop while Qt's threads run: each task posted
    // to it runs, in order, until those threads are over. The status of the
    // first end on the main thread, if any.
    std::optional<int> RunMainUntilThreadsEnd() {
        std::optional<int> status;
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return !tasks_.empty() || running_ == 0; });
            if (tasks_.empty()) {
                break;
            }
            std::function<void()> task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            const std::optional<int> ended = OnMain(task);
            if (!status) {
                status = ended;
            }
            lock.lock();
        }
        lock.unlock();
        JoinThreads();
        return status;
    }

    void JoinThreads() {
        for (std::thread& thread : threads_) {
            thread.join();
        }
        threads_.clear();
    }

    std::vector<std::string> Lines() {
        const std::lock_guard lock(mutex_);
        return lines_;
    }
    int Count(const std::string& line) {
        const std::vector<std::string> lines = Lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    std::size_t PendingTasks() {
        const std::lock_guard lock(mutex_);
        return tasks_.size();
    }

    std::atomic<bool> broken{false};
    bool application = true;  // whether the main thread can take a task
    Ending ending;

private:
    void Record(std::string line) {
        const std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }

    const std::thread::id main_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::deque<std::function<void()>> tasks_;
    int running_ = 0;
    std::vector<std::thread> threads_;
};

// What Qt says, as its message handler hears it.
bool Hear(Ending& ending, QtMsgType type, const QString& message, const char* category = nullptr) {
    const QMessageLogContext context(nullptr, 0, nullptr, category);
    return ending.Heard(type, context, message);
}

// Whether any line holds the text.
bool AnyHolds(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&text](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

TEST(Ending, NoDisplayAtStartUpSaysTheNumberedSentenceFirstThenQtsLinesWithoutReinstalling) {
    Script script;
    EXPECT_FALSE(Hear(script.ending, QtWarningMsg,
                      QStringLiteral("could not connect to display :700"), "qt.qpa.xcb"));
    EXPECT_FALSE(Hear(script.ending, QtInfoMsg,
                      QStringLiteral("Could not load the Qt platform plugin \"xcb\" in \"\" even "
                                     "though it was found."),
                      "qt.qpa.plugin"));
    EXPECT_EQ(script.OnMain([&script] { Hear(script.ending, QtFatalMsg, kNoPlatformFatal); }), 1);

    const std::vector<std::string> lines = script.Lines();
    ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0],
              "say Error 3001: No display is available (start the panel on a desktop, or under a "
              "virtual display: xvfb-run -a kelvoria-shutter-display)");
    EXPECT_EQ(lines[1], "print qt.qpa.xcb: could not connect to display :700");
    EXPECT_EQ(lines[2].rfind("print qt.qpa.plugin: Could not load the Qt platform plugin", 0), 0u);
    EXPECT_EQ(lines[3].rfind("print This application failed to start", 0), 0u);
    EXPECT_NE(lines[3].find("Available platform plugins are: eglfs"), std::string::npos);
    EXPECT_FALSE(AnyHolds(lines, "Reinstalling"));
    EXPECT_EQ(lines[4], "end 1 main");
}

// The start-up's other endings: each says one line of the program's and ends
// with status 1 at once, before any of Qt's lines.
TEST(Ending, StartUpEndingsSayOneLineAndEndWithStatusOne) {
    struct Case {
        const char* name;
        std::vector<std::pair<QtMsgType, QString>> heard;
        std::string said;
    };
    const Case cases[] = {
        {"the platform asked for has no plugin",
         {{QtWarningMsg, QStringLiteral("qt.qpa.plugin: Could not find the Qt platform plugin "
                                        "\"nosuch\" in \"\"")},
          {QtFatalMsg, kNoPlatformFatal}},
         "say there is no platform plugin \"nosuch\" (-platform or QT_QPA_PLATFORM); those there "
         "are: eglfs, linuxfb, minimal, offscreen, wayland, xcb"},
        // At the descriptor limit a plugin that is there is "not found".
        {"no descriptor for the plugin",
         {{QtWarningMsg, QStringLiteral("Cannot load library libqxcb.so: Too many open files")},
          {QtWarningMsg, QStringLiteral("qt.qpa.plugin: Could not find the Qt platform plugin "
                                        "\"xcb\" in \"\"")},
          {QtFatalMsg, kNoPlatformFatal}},
         "say Error 9001: The system gives the panel too few threads or open files (Cannot load "
         "library libqxcb.so: Too many open files)"},
        // Error 9001 before the application object exists: at once, as Qt says it.
        {"Thread creation error",
         {{QtWarningMsg, kNoThread}},
         "say Error 9001: The system gives the panel too few threads or open files (" +
             kNoThread.toStdString() + ")"},
    };
    for (const Case& c : cases) {
        Script script;
        const std::optional<int> status = script.OnMain([&] {
            for (const auto& [type, message] : c.heard) {
                Hear(script.ending, type, message);
            }
        });
        EXPECT_EQ(status, 1) << c.name;
        EXPECT_EQ(script.Lines(), (std::vector<std::string>{c.said, "end 1 main"})) << c.name;
    }
}

TEST(Ending, QtsLinesWhileItStartsAreHeldThenPrintedAsTheyAreOnceItHas) {
    Script script;
    EXPECT_FALSE(Hear(script.ending, QtWarningMsg, QStringLiteral("a font is missing"), "qt.text"));
    EXPECT_TRUE(script.Lines().empty());
    script.ending.Started();
    EXPECT_EQ(script.Lines(), std::vector<std::string>{"print qt.text: a font is missing"});
    // From now on Qt's lines go on to its own handler.
    EXPECT_TRUE(Hear(script.ending, QtWarningMsg, QStringLiteral("later")));
}

// After start-up, on the main thread: whatever Qt does to end the process
// closes the port first, once, reports one failure with no box and ends with
// status 1; what Qt merely says ends nothing.
TEST(Ending, AfterStartUpQtsEndsCloseThePortOnceAndEndWithStatusOneAndNoBox) {
    struct Case {
        const char* name;
        bool broken;                    // the display's connection, when asked
        std::optional<QtMsgType> type;  // what Qt says; none: Qt calls exit()
        QString message;
        int failure;  // 0: nothing ends
        std::string detail;
    };
    const Case cases[] = {
        {"the X11 connection broke", true, QtWarningMsg, kX11Broke, 3002, kX11Broke.toStdString()},
        {"the Wayland connection broke, said before it is seen", false, QtWarningMsg, kWaylandBroke,
         3002, kWaylandBroke.toStdString()},
        {"the connection broke, then anything said", true, QtDebugMsg,
         QStringLiteral("qt.qpa.events: a key"), 3002, "qt.qpa.events: a key"},
        {"Qt's exit() with the connection broken",
         true,
         std::nullopt,
         {},
         3002,
         "X11 connection error 1"},
        {"a library's exit() with the display there",
         false,
         std::nullopt,
         {},
         9000,
         "a library ended the program without saying why"},
        {"a fatal message", false, QtFatalMsg, QStringLiteral("ASSERT: \"x\" in file y.cpp"), 9000,
         "ASSERT: \"x\" in file y.cpp"},
        {"Thread creation error", false, QtWarningMsg, kNoThread, 9001, kNoThread.toStdString()},
        {"a debug line", false, QtDebugMsg, QStringLiteral("qt.qpa.events: a key"), 0, ""},
        {"a warning about the connection's wording", false, QtWarningMsg,
         QStringLiteral("QXcbConnection: XCB error: 3 (BadWindow)"), 0, ""},
    };
    for (const Case& c : cases) {
        Script script;
        script.Load();
        script.ending.Started();
        script.ending.Attach(script.panel());
        script.broken = c.broken;
        bool passed_on = false;
        const std::optional<int> status = script.OnMain([&] {
            if (c.type) {
                passed_on = Hear(script.ending, *c.type, c.message);
            } else {
                script.ending.Exiting();
            }
        });
        if (c.failure == 0) {
            EXPECT_EQ(status, std::nullopt) << c.name;
            EXPECT_TRUE(passed_on) << c.name;
            EXPECT_TRUE(script.PortOpen()) << c.name;
            EXPECT_TRUE(script.ending.BoxesAllowed()) << c.name;
            continue;
        }
        EXPECT_EQ(status, 1) << c.name;
        const std::string number = std::to_string(c.failure);
        EXPECT_EQ(script.Lines(),
                  (std::vector<std::string>{"close main", "no box " + number, "end 1 main"}))
            << c.name;
        EXPECT_EQ(script.failures,
                  std::vector<std::string>{
                      PanelFailure(static_cast<FailureCode>(c.failure), c.detail).message()})
            << c.name;
    }
}

TEST(Ending, TheLoopReturningWithThePanelUpEndsAsEndProgramDoes) {
    Script script;
    script.Load();
    script.ending.Started();
    script.ending.Attach(script.panel());
    EXPECT_EQ(script.OnMain([&script] { script.ending.LoopReturned(); }), 0);
    EXPECT_EQ(script.Lines(), (std::vector<std::string>{"close main", "end 0 main"}));
    EXPECT_TRUE(script.failures.empty());

    // Without the main window the loop's return is the program's own: it goes on.
    Script early;
    early.ending.Started();
    EXPECT_EQ(early.OnMain([&early] { early.ending.LoopReturned(); }), std::nullopt);
    EXPECT_TRUE(early.Lines().empty());
}

// A thread of Qt's finds the display lost (Qt's Wayland reader, which ends
// the process as soon as its message is handled). The close runs on the main
// thread, once, however many of Qt's threads find the loss; each waiting
// thread is let go by the main thread's end and ends the process the same
// way, not back in Qt.
TEST(Ending, ALossFoundOnQtsThreadsIsClosedOnTheMainThreadOnceAndLetsThemGoAtItsEnd) {
    for (const int threads : {1, 2}) {
        Script script;  // a bound far longer than the main thread needs
        script.Load();
        script.ending.Started();
        script.ending.Attach(script.panel());
        script.broken = true;
        for (int i = 0; i < threads; ++i) {
            script.OnQtThread([&script] { Hear(script.ending, QtWarningMsg, kWaylandBroke); });
        }
        EXPECT_EQ(script.RunMainUntilThreadsEnd(), 1) << threads;

        const std::vector<std::string> lines = script.Lines();
        EXPECT_EQ(script.Count("close main"), 1) << ::testing::PrintToString(lines);
        EXPECT_EQ(script.Count("close other"), 0) << ::testing::PrintToString(lines);
        EXPECT_EQ(script.Count("no box 3002"), 1) << ::testing::PrintToString(lines);
        EXPECT_EQ(script.Count("end 1 main"), 1) << ::testing::PrintToString(lines);
        // Let go by the main thread's end: neither back in Qt nor timed out.
        EXPECT_EQ(script.Count("end 1 other"), threads) << ::testing::PrintToString(lines);
        EXPECT_EQ(script.Count("returned"), 0) << ::testing::PrintToString(lines);
        EXPECT_FALSE(AnyHolds(lines, "did not answer")) << ::testing::PrintToString(lines);
        // Not before the close: the port is closed by the time any thread of Qt's ends.
        const auto first_other =
            std::find_if(lines.begin(), lines.end(),
                         [](const std::string& line) { return line == "end 1 other"; });
        EXPECT_LT(std::find(lines.begin(), lines.end(), "close main"), first_other)
            << ::testing::PrintToString(lines);
    }
}

TEST(Ending, AThreadOfQtsWaitsOnlyTheBoundWhenTheMainThreadNeverAnswers) {
    Script script(50ms);
    script.Load();
    script.ending.Started();
    script.ending.Attach(script.panel());
    script.broken = true;
    bool passed_on = false;
    script.OnQtThread(
        [&script, &passed_on] { passed_on = Hear(script.ending, QtWarningMsg, kWaylandBroke); });
    script.JoinThreads();  // the main thread is busy: it takes no task meanwhile

    // Back in Qt, with Qt's line passed on; the port is the main thread's,
    // never closed from here.
    EXPECT_TRUE(passed_on);
    EXPECT_EQ(script.Lines(),
              (std::vector<std::string>{"say Error 3002: The connection to the display was lost (" +
                                            kWaylandBroke.toStdString() +
                                            "); the port may be left open: the panel did not "
                                            "answer within 50 ms",
                                        "returned"}));
    EXPECT_TRUE(script.PortOpen());
    EXPECT_EQ(script.PendingTasks(), 1u);
    EXPECT_FALSE(script.ending.BoxesAllowed());
}

TEST(Ending, ALossFoundOnQtsThreadWithoutTheApplicationObjectIsSaid) {
    Script script;
    script.ending.Started();
    script.broken = true;
    script.application = false;
    script.OnQtThread([&script] { Hear(script.ending, QtWarningMsg, kWaylandBroke); });
    script.JoinThreads();
    EXPECT_EQ(script.Lines(),
              (std::vector<std::string>{"say Error 3002: The connection to the display was lost (" +
                                            kWaylandBroke.toStdString() + ")",
                                        "returned"}));
}

// What a probe process said and how it ended.
struct Ran {
    std::string out, err;
    int status = -1;  // the exit status; -1 when a signal ended it
    int signal = 0;
};

std::string Contents(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the ending's probe with the arguments, offscreen, its output kept.
Ran RunProbe(std::vector<std::string> arguments) {
    char folder[] = "/tmp/ending-probe-XXXXXX";
    EXPECT_NE(::mkdtemp(folder), nullptr);
    const std::string out = std::string(folder) + "/out", err = std::string(folder) + "/err";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT, 0600);
    arguments.insert(arguments.begin(), ENDING_PROBE);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // Nothing of Qt's own beside the panel's lines: its runtime folder given.
    std::string platform = "QT_QPA_PLATFORM=offscreen";
    std::string runtime = std::string("XDG_RUNTIME_DIR=") + folder;
    char* envp[] = {platform.data(), runtime.data(), nullptr};
    pid_t pid = -1;
    Ran ran;
    const int error = ::posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&files);
    EXPECT_EQ(error, 0);
    int status = 0;
    if (error == 0 && ::waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status)) {
            ran.status = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            ran.signal = WTERMSIG(status);
        }
    }
    ran.out = Contents(out);
    ran.err = Contents(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    ::rmdir(folder);
    return ran;
}

// The program's own ending, in a process of its own through Qt's message
// handler and exit(): the port closed once, one line, status 1 and no abort.
TEST(Ending, InTheProgramQtsEndsCloseThePortOnceAndEndWithOneLine) {
    struct Case {
        const char* end;
        int status;
        std::string err;
    };
    const std::string voice = "Kelvoria Shutter Display: ";
    const std::string internal = voice + "Error 9000: The panel met an error it did not expect (";
    const Case cases[] = {
        {"fatal", 1, internal + "a fatal message from Qt)\n"},
        {"fatal-thread", 1, internal + "a fatal message on a thread of Qt's)\n"},
        {"exit", 1, internal + "a library ended the program without saying why)\n"},
        {"loop", 0, ""},
    };
    for (const Case& c : cases) {
        const Ran ran = RunProbe({c.end});
        EXPECT_EQ(ran.signal, 0) << c.end << ": " << ran.err;
        EXPECT_EQ(ran.status, c.status) << c.end << ": " << ran.err;
        EXPECT_EQ(ran.out, "open\nclose\n") << c.end;
        EXPECT_EQ(ran.err, c.err) << c.end;
    }
}

TEST(Ending, InTheProgramAPlatformWithoutAPluginIsNamedWithThoseThereAre) {
    const Ran ran = RunProbe({"loop", "-platform", "nosuch"});
    EXPECT_EQ(ran.status, 1) << ran.err;
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err.rfind("Kelvoria Shutter Display: there is no platform plugin \"nosuch\" "
                            "(-platform or QT_QPA_PLATFORM); those there are: ",
                            0),
              0u)
        << ran.err;
    EXPECT_NE(ran.err.find("offscreen"), std::string::npos) << ran.err;
    EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
}

}  // namespace
}  // namespace kelvoria::testing

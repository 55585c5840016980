#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

#include "display_connection.h"
#include "failure.h"

namespace kelvoria {

class Panel;

// What the ending reaches outside itself: the program's own is QtEndingHost
// (qt_host.h); a test's is a script.
class EndingHost {
public:
    virtual ~EndingHost() = default;
    // A line in the program's voice, and one of Qt's as it stands.
    virtual void Say(std::string_view text) = 0;
    virtual void Print(const QString& line) = 0;
    // Ends the process with the status at once, from whichever thread calls.
    [[noreturn]] virtual void EndProcess(int status) = 0;
    // The display's connection, asked once the application object exists.
    virtual display_connection::Probe Connection() = 0;
    // Whether the calling thread is the main one; and the task run there at
    // its next event, or false when there is no application object to run it.
    virtual bool OnMainThread() = 0;
    virtual bool ToMainThread(std::function<void()> task) = 0;
};

// The one owner of the endings that come from Qt rather than from the panel's
// own handlers or from the system's requests (SignalWatch):
// - No display at start-up: the program's numbered sentence first, then what
//   Qt said, without its advice to reinstall; status 1. A platform asked for
//   that has no plugin at all is named as such instead, with those there are. Qt's lines while the
//   application object is made are held for this, and printed as they are
//   once it succeeds.
// - After start-up, whatever Qt does to end the process runs the panel's
//   close sequence first, exactly once, on the main thread, and ends with
//   status 1 and no box: the display lost (Error 3002), whether the X11 or
//   the Wayland connection broke, found by asking the connection whenever Qt
//   says anything and again if Qt calls exit(); or a fatal message from Qt
//   (Error 9000); or a thread Qt could not start (Error 9001), for what
//   waits for it would wait for ever. Before start-up the last ends at once.
// - The event loop returning while the main window is up ends the program as
//   END PROGRAM does.
// Every end of the process once the panel is up comes through EndProgram.
// Made first thing in main, before the application object, and reached by
// Qt through EndingHook; one per program.
class Ending {
public:
    // How long a thread of Qt's that found the display lost holds off Qt's
    // own end of the process while the main thread closes the port (its
    // close drains for at most 2 s). Past it, Qt ends the process as it would.
    static constexpr std::chrono::milliseconds kMainThreadBound{5000};

    explicit Ending(EndingHost& host,
                    std::chrono::milliseconds main_thread_bound = kMainThreadBound);
    ~Ending() = default;
    Ending(const Ending&) = delete;
    Ending& operator=(const Ending&) = delete;

    // Once the application object exists: the held lines are printed and the
    // display's connection is watched.
    void Started();
    // The panel that the endings close from now on, until Detach, which its
    // owner calls before the panel goes.
    void Attach(Panel& panel);
    void Detach();
    // The event loop has returned. With a panel attached the program ends as
    // END PROGRAM does; otherwise this returns and Qt is no longer watched.
    void LoopReturned();

    // False once no box can be shown: the display is gone or Qt has failed.
    bool BoxesAllowed() const { return boxes_allowed_; }

    // What Qt said, from any of its threads. True when the line goes on to
    // Qt's own handler; false when it was held for the start-up's ending.
    bool Heard(QtMsgType type, const QMessageLogContext& context, const QString& message);
    // Qt, or a library, is ending the process through exit().
    void Exiting();
    // The panel's end (its close sequence is done): a thread of Qt's waiting
    // for it is let go, then the process ends with the status.
    [[noreturn]] void EndProgram(int status);

private:
    [[noreturn]] void StartFailed(const QString& fatal);
    // Why Qt is about to end the process, if it is: the display lost or a
    // fatal message.
    std::optional<PanelFailure> Ended(QtMsgType type, const QString& message);
    // From any thread: the close sequence on the main thread, then the end.
    // Returns only when the main thread did not end the process within the
    // bound.
    void EndWith(const PanelFailure& failure);
    // On the main thread, once.
    void EndHere(const PanelFailure& failure);

    EndingHost& host_;
    const std::chrono::milliseconds main_thread_bound_;
    // Guards what follows: Qt's messages come from any of its threads.
    std::mutex mutex_;
    bool starting_ = true;
    QStringList held_;
    display_connection::Probe probe_;
    // The status the main thread ends the process with, once it does;
    // a thread of Qt's waits for it on ended_.
    std::optional<int> status_;
    std::condition_variable ended_;

    std::atomic<Panel*> panel_{nullptr};  // set and used on the main thread
    std::atomic<bool> ending_{false};
    std::atomic<bool> boxes_allowed_{true};
};

}  // namespace kelvoria

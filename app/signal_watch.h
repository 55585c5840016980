#pragma once

#include <QObject>

namespace kelvoria {

// The requests to end that come from the system rather than the window, each
// delivered as one EndRequested on the main thread, where the panel handles
// events (its event loop or a routine's yield), never inside a wait or inside
// a handler of the system's. Whoever ends the program connects to it.
//
// One per program, made first thing in main: what arrives while Qt starts is
// kept and delivered once Start() is called. What is caught is the system's
// own, one file each: signal_watch_unix.cpp (SIGTERM, SIGINT, SIGHUP and
// SIGQUIT, through a self-pipe read by a socket notifier, as Qt's note on
// Unix signals shows) and signal_watch_win.cpp.
class SignalWatch : public QObject {
    Q_OBJECT

public:
    SignalWatch();
    ~SignalWatch() override;
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Once the application object exists: what was caught so far, and from
    // now on, is delivered.
    void Start();

public slots:
    // From any thread, a system's handler thread included: EndRequested is
    // emitted on the main thread, at once when called there, else queued.
    void RequestEnd();

signals:
    void EndRequested();

private:
    // The system's part, in that system's file.
    void Catch();    // from the constructor, before the application object
    void Watch();    // from Start()
    void Release();  // from the destructor: nothing of the system's reaches it after
};

}  // namespace kelvoria

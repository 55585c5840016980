// Windows logging off or shutting down (WM_QUERYENDSESSION, WM_ENDSESSION)
// and, with a console attached, Ctrl-C, Ctrl-Break and closing the console.
#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <atomic>
#include <memory>

#include "signal_watch.h"

namespace kelvoria {

namespace {

// A console closing, logging off or shutting down ends the process once the
// handler returns (after 5 s at most): the handler waits this long for the
// main thread to run the close sequence, which ends the process itself.
constexpr DWORD kCloseSequenceBound = 4500;

// The console handler runs on a thread of the system's and reaches nothing
// else. A request may come before the watch is started: it is kept, and
// delivered once the main thread watches.
std::atomic<SignalWatch*> g_watch{nullptr};
std::atomic<bool> g_requested{false};
std::atomic<bool> g_watching{false};
std::atomic<bool> g_delivered{false};

void DeliverOnce() {
    if (g_requested && g_watching && !g_delivered.exchange(true)) {
        if (SignalWatch* watch = g_watch) {
            watch->RequestEnd();  // queued to the main thread from here
        }
    }
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            g_requested = true;
            DeliverOnce();
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            g_requested = true;
            DeliverOnce();
            ::Sleep(kCloseSequenceBound);
            return TRUE;
        default:
            return FALSE;
    }
}

// The session ends: WM_QUERYENDSESSION is answered yes, and WM_ENDSESSION
// runs the close sequence there and then, on the main thread, as Windows
// ends the process soon after the message returns.
class SessionEndFilter : public QAbstractNativeEventFilter {
public:
    explicit SessionEndFilter(SignalWatch& watch) : watch_(watch) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
        if (type != "windows_generic_MSG") {
            return false;
        }
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_QUERYENDSESSION) {
            *result = TRUE;
            return true;
        }
        if (msg->message == WM_ENDSESSION && msg->wParam) {
            watch_.RequestEnd();  // on the main thread: at once
        }
        return false;
    }

private:
    SignalWatch& watch_;
};

// The session's end reaches the watch through this, while the watch lives.
std::unique_ptr<SessionEndFilter> g_filter;

}  // namespace

void SignalWatch::Catch() {
    g_watch = this;
    // A window program has no console of its own. Started from one (cmd,
    // PowerShell), the panel joins it, so that Ctrl-C, Ctrl-Break and closing
    // it end the panel as END PROGRAM does rather than killing it.
    ::AttachConsole(ATTACH_PARENT_PROCESS);
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    // Held for as long as the panel runs: the installer and the uninstaller
    // look for it and change nothing while it exists.
    static const HANDLE running =
        ::CreateMutexW(nullptr, FALSE, L"Global\\Kelvoria Shutter Display running");
    (void)running;
}

void SignalWatch::Watch() {
    g_filter = std::make_unique<SessionEndFilter>(*this);
    QCoreApplication::instance()->installNativeEventFilter(g_filter.get());
    g_watching = true;
    DeliverOnce();
}

void SignalWatch::Release() {
    g_watch = nullptr;
    if (g_filter && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(g_filter.get());
    }
    g_filter.reset();
}

}  // namespace kelvoria

// Windows logging off or shutting down (WM_QUERYENDSESSION, WM_ENDSESSION)
// and, with a console attached, Ctrl-C, Ctrl-Break and closing the console.
#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>

#include "ending_platform.h"

namespace kelvoria::ending {

namespace {

// A console closing, logging off or shutting down ends the process once the
// handler returns (after 5 s at most): the handler waits this long for the
// main thread to run the close sequence, which ends the process itself.
constexpr DWORD kCloseSequenceBound = 4500;

// A request may come before the application object exists to take it: it is
// kept, and posted once the main thread watches for requests.
std::atomic<bool> g_requested{false};
std::atomic<bool> g_watching{false};
std::atomic<bool> g_posted{false};

void PostOnce() {
    if (g_requested && g_watching && !g_posted.exchange(true)) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { EndRequestedFromOutside(); }, Qt::QueuedConnection);
    }
}

// From the system's handler thread: the request is posted to the main thread,
// where it runs at the next event loop pass or routine yield.
void PostRequest() {
    g_requested = true;
    PostOnce();
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            PostRequest();
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            PostRequest();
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
            EndRequestedFromOutside();
        }
        return false;
    }
};

}  // namespace

void CatchOutsideRequests() {
    // A window program has no console of its own. Started from one (cmd,
    // PowerShell), the panel joins it, so that Ctrl-C, Ctrl-Break and closing
    // it end the panel as END PROGRAM does rather than killing it.
    ::AttachConsole(ATTACH_PARENT_PROCESS);
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void WatchOutsideRequests() {
    QCoreApplication::instance()->installNativeEventFilter(new SessionEndFilter);
    g_watching = true;
    PostOnce();
}

}  // namespace kelvoria::ending

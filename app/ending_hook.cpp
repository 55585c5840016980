#include "ending_hook.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

#include "ending.h"

namespace kelvoria {

std::atomic<const EndingHook*> EndingHook::installed_{nullptr};

EndingHook::EndingHook(Ending& ending) : ending_(ending) {
    // Set before the handler that reads it is installed.
    installed_ = this;
    // cppcheck-suppress useInitializationList
    previous_ = qInstallMessageHandler(&EndingHook::OnMessage);
    // Once per program: atexit cannot be taken back, and the hook may be gone
    // by the time it runs.
    static const bool at_exit = std::atexit(&EndingHook::OnExit) == 0;
    (void)at_exit;
}

EndingHook::~EndingHook() {
    qInstallMessageHandler(previous_);
    installed_ = nullptr;
}

void EndingHook::OnMessage(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    const EndingHook* hook = installed_;
    if (!hook) {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        return;
    }
    if (hook->ending_.Heard(type, context, message)) {
        hook->previous_(type, context, message);
    }
}

// Qt calls exit() itself when it loses the X server, after its message.
void EndingHook::OnExit() {
    if (const EndingHook* hook = installed_) {
        hook->ending_.Exiting();
    }
}

}  // namespace kelvoria

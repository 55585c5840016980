// SIGTERM, SIGINT (Ctrl-C) and SIGHUP (the terminal closed) reach the main
// thread through a self-pipe read by a socket notifier: the handler only
// writes to the pipe.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>

#include "ending_platform.h"

namespace kelvoria::ending {

namespace {

int g_pipe[2] = {-1, -1};

extern "C" void OnSignal(int signal) {
    const int saved = errno;
    const char number = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t ignored = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

void OnSignalPipe() {
    char drained[16];
    while (::read(g_pipe[0], drained, sizeof drained) > 0) {
    }
    EndRequestedFromOutside();
}

}  // namespace

void CatchOutsideRequests() {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;  // no pipe: the signals keep their default action
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
    // A closed terminal or pipe on standard error must not kill the panel
    // before it has closed the port: the write fails instead.
    ::signal(SIGPIPE, SIG_IGN);
}

void WatchOutsideRequests() {
    if (g_pipe[0] >= 0) {
        auto* notifier =
            new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, &OnSignalPipe);
    }
}

}  // namespace kelvoria::ending

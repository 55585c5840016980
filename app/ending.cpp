#include "ending.h"
#include "ending_platform.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdio>

#include "failure.h"
#include "panel.h"
#include "qt_host.h"

namespace kelvoria::ending {

namespace {

Panel* g_panel = nullptr;
std::atomic<bool> g_display_gone{false};
std::atomic<bool> g_starting{true};
QtMessageHandler g_previous = nullptr;
// Qt's own lines while the application object is made, printed after the
// program's sentence should start-up fail, or as they are once it succeeds.
QStringList* g_held = nullptr;

void Print(const QString& line) {
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

void PrintFailure(const PanelFailure& failure) {
    Print(QStringLiteral("Kelvoria Shutter Display: ") + QString::fromStdString(failure.message()));
}

// Qt's lines about the failed start, without its advice to reinstall: the
// installation is not what is wrong when there is no display.
void PrintDetails(const QString& fatal) {
    QStringList lines = g_held ? *g_held : QStringList();
    lines << fatal;
    for (QString line : lines) {
        line.remove(QStringLiteral(" Reinstalling the application may fix this problem."));
        line = line.trimmed();
        if (!line.isEmpty()) {
            Print(line);
        }
    }
}

[[noreturn]] void DisplayLost(const QString& message) {
    if (g_display_gone.exchange(true)) {
        QtLifecycle().EndProgram(1);  // lost again while ending: already said
    }
    const PanelFailure failure(FailureCode::DisplayLost, message.toStdString());
    if (g_panel) {
        g_panel->Fail(failure);
    }
    PrintFailure(failure);
    QtLifecycle().EndProgram(1);
}

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The X connection's failure: Qt says so, then calls exit(1) without
    // anything of the panel running again. Qt reports it on the UI thread,
    // from its event dispatcher or its Xlib I/O error handler.
    if (message.startsWith(QStringLiteral("The X11 connection broke"))) {
        DisplayLost(message);
    }
    if (g_starting && type == QtFatalMsg) {
        // Qt gives up on every platform it has: no display to show on. The
        // program's sentence first, then what Qt said.
        PrintFailure(PanelFailure(FailureCode::NoDisplay,
                                  "start the panel on a desktop, or under a virtual display: "
                                  "xvfb-run -a kelvoria-shutter-display"));
        PrintDetails(message);
        QtLifecycle().EndProgram(1);
    }
    if (g_starting && g_held) {
        g_held->append(qFormatLogMessage(type, context, message));
        return;
    }
    g_previous(type, context, message);
}

}  // namespace

void Install() {
    g_held = new QStringList;
    g_previous = qInstallMessageHandler(OnMessage);
    CatchOutsideRequests();
}

void StartWatching() {
    g_starting = false;
    if (g_held) {
        for (const QString& line : *g_held) {
            Print(line);
        }
        delete g_held;
        g_held = nullptr;
    }
    WatchOutsideRequests();
}

void EndRequestedFromOutside() {
    if (g_panel) {
        g_panel->EndRequested();
        QtLifecycle().EndProgram(0);
    }
    // Before the main window nothing is open and no handler is nested: the
    // event loop returns, and the program's start ends the sound's thread.
    QCoreApplication::exit(0);
}

void SetPanel(Panel* panel) {
    g_panel = panel;
}

bool DisplayGone() {
    return g_display_gone;
}

}  // namespace kelvoria::ending

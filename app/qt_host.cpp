/*
 * Qt-backed implementations of the panel's ports. The event pump yields by running every queued
 * event, nested. The lifecycle writes failures to standard error and, when the ending allows boxes
 * and the set-aside descriptors can be given back, also shows one modal critical box. The ending
 * host reaches standard error, the process's immediate end, the application's display connection
 * and its main thread.
 */
#include "qt_host.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "failure.h"
#include "system_limits.h"
#include "voice.h"

namespace kelvoria {

void QtEventPump::PumpEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtLifecycle::ReportFailure(const PanelFailure& failure,
                                const std::optional<PanelFailure>& aside) {
    const std::string text = failure.message();
    Say(text);
    if (aside) {
        Say(aside->message());
    }
    // Checked before ReleaseForBox: when no box is allowed, the set-aside descriptors are left
    // where they are.
    if (!ending_.BoxesAllowed()) {
        return;  // the display is gone, or Qt has failed: nowhere to show a box
    }
    if (!system_limits::ReleaseForBox()) {
        return;  // a box at the descriptor limit would hang, drawn black
    }
    const std::string_view title = ProgramName();
    // The program name is a string_view, which need not end in a null, so its size is passed
    // explicitly.
    QMessageBox box(QMessageBox::Critical,
                    QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())),
                    QString::fromStdString(text), QMessageBox::Ok);
    // A nested event loop: this returns only once Ok is pressed or the box is closed.
    box.exec();
}

void QtLifecycle::ReportAside(const PanelFailure& failure) {
    Say(failure.message());
}

void QtLifecycle::EndProgram(int status) {
    ending_.EndProgram(status);
}

void QtEndingHost::Say(std::string_view text) {
    kelvoria::Say(text);
}

void QtEndingHost::Print(const QString& line) {
    // The line is flushed at once, so it is already written if EndProcess follows with _Exit,
    // which skips the normal flushing.
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

void QtEndingHost::EndProcess(int status) {
    // Straight out, from however deep in nested yields: no handler resumes.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

display_connection::Probe QtEndingHost::Connection() {
    return display_connection::OfApplication();
}

bool QtEndingHost::OnMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    // With no application object yet, this answers true on every thread.
    return !app || QThread::currentThread() == app->thread();
}

bool QtEndingHost::ToMainThread(std::function<void()> task) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        return false;
    }
    // Queued: the task runs later in the application's event loop, never within this call, even
    // when called from the main thread; true only means it was posted.
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
    return true;
}

}  // namespace kelvoria

#include "qt_host.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ending.h"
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
    if (!Ending::BoxesAllowed()) {
        return;  // the display is gone, or Qt has failed: nowhere to show a box
    }
    if (!system_limits::ReleaseForBox()) {
        return;  // a box at the descriptor limit would hang, drawn black
    }
    const std::string_view title = ProgramName();
    QMessageBox box(QMessageBox::Critical,
                    QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
}

void QtLifecycle::ReportAside(const PanelFailure& failure) {
    Say(failure.message());
}

void QtLifecycle::EndProgram(int status) {
    // Straight out, from however deep in nested yields: no handler resumes.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace kelvoria

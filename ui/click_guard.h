#pragma once

#include <QObject>

namespace kelvoria {

// Swallows the rest of a double-click that dismissed the splash: mouse presses
// and releases stamped within the double-click interval of the dismissing
// press never reach the main window that has appeared under the pointer.
// Judged by the events' own time stamps, so a busy program cannot stretch
// it; keys are never touched. Removes itself at the first later mouse event.
class ClickGuard : public QObject {
public:
    // Installs itself on the application; since is the dismissing press's time stamp.
    static void After(quint64 since);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ClickGuard(quint64 since, int interval);

    quint64 since_;
    quint64 interval_;
};

}  // namespace kelvoria

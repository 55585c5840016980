/*
 * Installs an application-wide filter that drops mouse presses, releases and double-clicks stamped
 * within the double-click interval after a given time stamp. The first such mouse event past the
 * interval uninstalls and deletes the filter.
 */
#include "click_guard.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

namespace kelvoria {

void ClickGuard::After(quint64 since) {
    auto* guard = new ClickGuard(since, QGuiApplication::styleHints()->mouseDoubleClickInterval());
    qApp->installEventFilter(guard);
}

ClickGuard::ClickGuard(quint64 since, int interval)
    : QObject(qApp), since_(since), interval_(static_cast<quint64>(qMax(interval, 0))) {}

bool ClickGuard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const quint64 at = static_cast<QMouseEvent*>(event)->timestamp();
            // Window-system stamps are 32-bit milliseconds and may wrap.
            const quint32 elapsed = static_cast<quint32>(at - since_);
            if (elapsed <= interval_) {
                return true;
            }
            qApp->removeEventFilter(this);
            deleteLater();
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kelvoria

#include "key_guard.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>

namespace kelvoria {

void KeyGuard::After(const QKeyEvent& dismissing, QWidget* splash) {
    qApp->installEventFilter(new KeyGuard(dismissing, splash));
}

KeyGuard::KeyGuard(const QKeyEvent& dismissing, QWidget* splash)
    : QObject(qApp),
      key_(dismissing.key()),
      scan_code_(dismissing.nativeScanCode()),
      splash_(splash) {
    held_.Note(dismissing);
}

bool KeyGuard::IsTheKey(const QKeyEvent& event) const {
    return event.key() == key_ && event.nativeScanCode() == scan_code_;
}

void KeyGuard::Remove() {
    qApp->removeEventFilter(this);
    deleteLater();
}

bool KeyGuard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto& key = *static_cast<QKeyEvent*>(event);
            if (IsTheKey(key)) {
                if (held_.Note(key) != HeldKey::Seen::Press) {
                    return true;  // its repeat, or its release, whose press no window saw
                }
                Remove();
            }
            break;
        }
        case QEvent::FocusOut:
            // Another program has the keyboard; the splash's own going does not count.
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason &&
                watched->isWidgetType() && static_cast<QWidget*>(watched)->window() != splash_) {
                Remove();
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kelvoria

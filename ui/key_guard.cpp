#include "key_guard.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include "key_state.h"

namespace kelvoria {

namespace {
KeyGuard::KeyState key_state = KeyHeldNow;
}  // namespace

void KeyGuard::AskKeyStateOf(KeyState state) {
    key_state = state;
}

void KeyGuard::After(const QKeyEvent& dismissing, QWidget* splash) {
    qApp->installEventFilter(new KeyGuard(dismissing, splash));
}

KeyGuard::KeyGuard(const QKeyEvent& dismissing, QWidget* splash)
    : QObject(qApp),
      key_(dismissing.key()),
      scan_code_(dismissing.nativeScanCode()),
      virtual_key_(dismissing.nativeVirtualKey()),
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
        case QEvent::FocusIn:
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
                TakenBy(watched);
            }
            break;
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

// A window of the program other than the splash has the keyboard: from now
// on the key's release comes here, unless it came before. Where the system
// cannot say whether the key is still down (Wayland), the program makes a
// window's repeats itself, for keys pressed while that window had the
// keyboard, so nothing of the held key reaches the main window.
void KeyGuard::TakenBy(QObject* watched) {
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() == splash_) {
        return;
    }
    if (!key_state(scan_code_, virtual_key_).value_or(false)) {
        Remove();
    }
}

}  // namespace kelvoria

#include "button_keys.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>

#include "auto_repeat.h"

namespace kelvoria {

ButtonKeys::ButtonKeys(QObject* parent) : QObject(parent) {
    // Where the desktop can send a held key as presses alone, no release
    // reaches a button before the hand lets go.
    AskDetectableAutoRepeat();
}

void ButtonKeys::Watch(QAbstractButton* button) {
    button->installEventFilter(this);
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
        // Another window has the keyboard: the releases go there.
        keys_.clear();
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const int code = key->key();
    if (code != Qt::Key_Space && code != Qt::Key_Return && code != Qt::Key_Enter) {
        return false;
    }
    if (keys_[code].Note(*key) == HeldKey::Seen::Repeat) {
        return true;
    }
    if (code == Qt::Key_Space) {
        return false;  // the button's own key: down on the press, click on the release
    }
    // Return and Enter do what Space does. Moving the focus away while the
    // key is down lifts the button, and the release then clicks nothing.
    auto* button = static_cast<QAbstractButton*>(watched);
    if (event->type() == QEvent::KeyPress) {
        button->setDown(true);
    } else if (button->isDown()) {
        button->setDown(false);
        button->click();
    }
    return true;
}

}  // namespace kelvoria

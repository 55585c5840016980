#include "button_keys.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>

#include "auto_repeat.h"

namespace kelvoria {

namespace {
bool PressesTheFocusedButton(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}
}  // namespace

ButtonKeys::ButtonKeys(QObject* parent) : QObject(parent) {
    // Where the desktop can send a held key as presses alone, no release
    // reaches a button before the hand lets go.
    AskDetectableAutoRepeat();
}

void ButtonKeys::Watch(QWidget* control) {
    control->installEventFilter(this);
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusOut:
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
                // Another window has the keyboard: the releases go there.
                keys_.clear();
            }
            return false;
        case QEvent::ShortcutOverride: {
            const auto* key = static_cast<QKeyEvent*>(event);
            offered_ = {key->key(), key->timestamp(), key->isAutoRepeat()};
            return false;
        }
        case QEvent::Shortcut:
            return AccessKey(*static_cast<QShortcutEvent*>(event));
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return Key(watched, *static_cast<QKeyEvent*>(event));
        default:
            return false;
    }
}

bool ButtonKeys::AccessKey(const QShortcutEvent& shortcut) {
    if (shortcut.key().isEmpty()) {
        return false;
    }
    const int code = shortcut.key()[0].key();
    const bool offered = offered_.key == code;
    return keys_[code].Pressed(offered ? offered_.at : 0, offered && offered_.flagged) ==
           HeldKey::Seen::Repeat;
}

bool ButtonKeys::Key(QObject* watched, const QKeyEvent& key) {
    const int code = key.key();
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !PressesTheFocusedButton(code)) {
        // An access key's release comes to whichever control has the focus.
        if (key.type() == QEvent::KeyRelease) {
            if (const auto held = keys_.find(code); held != keys_.end()) {
                held->second.Note(key);
            }
        }
        return false;
    }
    if (keys_[code].Note(key) == HeldKey::Seen::Repeat) {
        return true;
    }
    if (code == Qt::Key_Space) {
        return false;  // the button's own key: down on the press, click on the release
    }
    // Return and Enter do what Space does. Moving the focus away while the
    // key is down lifts the button, and the release then clicks nothing.
    if (key.type() == QEvent::KeyPress) {
        button->setDown(true);
    } else if (button->isDown()) {
        button->setDown(false);
        button->click();
    }
    return true;
}

}  // namespace kelvoria

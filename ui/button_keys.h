#pragma once

#include <QObject>
#include <map>

#include "held_key.h"

class QKeyEvent;
class QShortcutEvent;
class QWidget;

namespace kelvoria {

// Keys press a button as a click does, once each time the key goes down,
// however long it is held and however busy the machine; a quick second press
// is a second press. Space, Return and keypad Enter press the focused button
// when they come up: none of the buttons is a default button, so Return and
// Enter act only on the button that has the focus. An access key (Alt+1)
// presses its button when it goes down, as Qt's access keys do.
//
// One filter serves every control that can take the focus, since a key's
// events go to whichever has it: a key held while the focus moves stays the
// one held key.
class ButtonKeys : public QObject {
public:
    explicit ButtonKeys(QObject* parent);

    void Watch(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Key(QObject* watched, const QKeyEvent& key);
    bool AccessKey(const QShortcutEvent& shortcut);

    std::map<int, HeldKey> keys_;
    // The press that is being tried as an access key: Qt first offers it to
    // the focused control, with its time stamp, which the access key's own
    // event lacks.
    struct Offered {
        int key = 0;
        quint64 at = 0;
        bool flagged = false;
    } offered_;
};

}  // namespace kelvoria

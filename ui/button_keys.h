#pragma once

#include <QObject>
#include <map>

#include "held_key.h"

class QAbstractButton;

namespace kelvoria {

// Space, Return and keypad Enter press the focused button as a click does:
// once each time the key goes down, acted on when it comes up, however long
// it is held and however busy the machine; a quick second press is a second
// press. None of the buttons is a default button, so Return and Enter act
// only on the button that has the focus. One filter serves all the buttons,
// so a key held while the focus moves stays the one held key.
class ButtonKeys : public QObject {
public:
    explicit ButtonKeys(QObject* parent);

    void Watch(QAbstractButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::map<int, HeldKey> keys_;
};

}  // namespace kelvoria

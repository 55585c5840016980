#include "held_key.h"

#include <QKeyEvent>

namespace kelvoria {

HeldKey::Seen HeldKey::Note(const QKeyEvent& event) {
    return event.type() == QEvent::KeyRelease ? Released(event.timestamp(), event.isAutoRepeat())
                                              : Pressed(event.timestamp(), event.isAutoRepeat());
}

HeldKey::Seen HeldKey::Pressed(quint64 at, bool flagged) {
    // A hand cannot let a key go and press it again within the same
    // millisecond: a press stamped with the release before it is the key's
    // repeat.
    const bool repeat = flagged || down_ || (released_at_ != 0 && at == released_at_);
    down_ = true;
    return repeat ? Seen::Repeat : Seen::Press;
}

HeldKey::Seen HeldKey::Released(quint64 at, bool flagged) {
    if (flagged) {
        return Seen::Repeat;
    }
    down_ = false;
    released_at_ = at;
    return Seen::Release;
}

}  // namespace kelvoria

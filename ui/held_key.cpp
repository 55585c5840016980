#include "held_key.h"

#include <QKeyEvent>

namespace kelvoria {

HeldKey::Seen HeldKey::Note(const QKeyEvent& event) {
    if (event.type() == QEvent::KeyRelease) {
        if (event.isAutoRepeat()) {
            return Seen::Repeat;
        }
        down_ = false;
        released_at_ = event.timestamp();
        return Seen::Release;
    }
    // A hand cannot let a key go and press it again within the same
    // millisecond: a press stamped with the release before it is the key's
    // repeat.
    const bool repeat =
        event.isAutoRepeat() || down_ || (released_at_ != 0 && event.timestamp() == released_at_);
    down_ = true;
    return repeat ? Seen::Repeat : Seen::Press;
}

}  // namespace kelvoria

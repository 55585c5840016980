#pragma once

#include <QtGlobal>

class QKeyEvent;

namespace kelvoria {

// One key as the hand holds it, told from the key's own events alone. A held
// key repeats, and desktops say so in three ways: presses alone (the X
// server's detectable auto-repeat), presses and releases flagged as repeats,
// or plain release and press pairs stamped at the same moment, which Qt's X11
// plugin flags only when the pair already waits in its queue, and so not on
// a busy machine.
class HeldKey {
public:
    enum class Seen { Press, Repeat, Release };

    // What one press or release of this key is: the key going down, its
    // repeat while held, or its release.
    Seen Note(const QKeyEvent& event);
    // The same for a press or release known only by its time stamp (0 when
    // it has none) and whether the desktop flagged it as a repeat.
    Seen Pressed(quint64 at, bool flagged);
    Seen Released(quint64 at, bool flagged);

private:
    bool down_ = false;
    // The time stamp of the last release; 0 when it had none, as a
    // synthesized event has.
    quint64 released_at_ = 0;
};

}  // namespace kelvoria

#include "auto_repeat.h"

namespace kelvoria {

// Other desktops flag a held key's repeats themselves.
bool AskDetectableAutoRepeat() {
    return false;
}

}  // namespace kelvoria

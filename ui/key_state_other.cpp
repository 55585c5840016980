#include "key_state.h"

namespace kelvoria {

// Elsewhere (Wayland, where a window's key repeats are made by the program
// for keys pressed while it had the keyboard) the system is not asked.
std::optional<bool> KeyHeldNow(quint32, quint32) {
    return std::nullopt;
}

}  // namespace kelvoria

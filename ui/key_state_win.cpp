#include <windows.h>

#include "key_state.h"

namespace kelvoria {

// On Windows a key event's native virtual key is the key the system's own
// state is kept by.
std::optional<bool> KeyHeldNow(quint32, quint32 native_virtual_key) {
    if (native_virtual_key == 0 || native_virtual_key > 0xFE) {
        return std::nullopt;
    }
    return (GetAsyncKeyState(int(native_virtual_key)) & 0x8000) != 0;
}

}  // namespace kelvoria

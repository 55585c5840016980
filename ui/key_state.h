#pragma once

#include <QtGlobal>
#include <optional>

namespace kelvoria {

// Whether the keyboard holds a key down at this moment, asked of the system
// rather than told by the key's own events: its release may have gone to a
// window that was closing, and never reach the program. The key is named as
// its events name it natively (QKeyEvent::nativeScanCode and
// nativeVirtualKey). Nothing where the system cannot say.
std::optional<bool> KeyHeldNow(quint32 native_scan_code, quint32 native_virtual_key);

}  // namespace kelvoria

#pragma once

#include <cstdint>
#include <optional>

#include "bank.h"

namespace kelvoria {

// The controls of the main window that have a handler: the routine buttons,
// the exposure list and END PROGRAM by name, then one button for each
// shutter of the bank, in its order (ShutterControl).
enum class Control : std::uint8_t {
    ROUTINE1,
    ROUTINE2,
    ROUTINE3,
    ROUTINE4,
    ROUTINE5,
    ExposureSel,
    ENDPROGRAM,
};
// The buttons that the operator knows as ALL OPEN and ALL CLOSE.
inline constexpr Control AllOpen = Control::ROUTINE4;
inline constexpr Control AllClose = Control::ROUTINE5;

inline constexpr int kNamedControlCount = static_cast<int>(Control::ENDPROGRAM) + 1;

// Shutter n's button (SHUTTERn on the form).
constexpr Control ShutterControl(int shutter) {
    return static_cast<Control>(kNamedControlCount + shutter - 1);
}
// The shutter whose button this is, if it is one.
constexpr std::optional<int> ShutterOf(Control control) {
    const int shutter = static_cast<int>(control) - kNamedControlCount + 1;
    if (shutter < 1 || shutter > kShutterCount) {
        return std::nullopt;
    }
    return shutter;
}
static_assert(kNamedControlCount + kShutterCount <= 256, "a control is one byte");

}  // namespace kelvoria

#pragma once

namespace kelvoria {

// The controls of the main window that have a handler.
enum class Control {
    SHUTTER1,
    SHUTTER2,
    SHUTTER3,
    SHUTTER4,
    SHUTTER5,
    SHUTTER6,
    ROUTINE1,
    ROUTINE2,
    ROUTINE3,
    ROUTINE4,  // ALL OPEN
    ROUTINE5,  // ALL CLOSE
    ExposureSel,
    ENDPROGRAM,
};

}  // namespace kelvoria

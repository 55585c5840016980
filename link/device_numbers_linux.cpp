// Which character devices are no serial line, by Linux's device numbers.
#include "port_device_unix.h"

namespace kelvoria::port_device {

// Returns a fixed, static sentence naming the device for each pair listed here, and nullptr for
// any other pair, which the caller takes as a possible line.
const char* NotALine(unsigned major, unsigned minor) {
    if (major == 5 && minor == 0) {
        return "the terminal the panel was started from, not a serial line";
    }
    if (major == 5 && minor == 1) {
        return "the system console, not a serial line";
    }
    if (major == 5 && minor == 2) {
        return "the pseudo-terminal multiplexer or a pseudo-terminal's master side: commands "
               "would reach no controller";
    }
    if (major == 4 && minor < 64) {
        return "a virtual console, not a serial line";
    }
    // Major 2 and majors 128 to 135 inclusive are all reported alike, whatever the minor number.
    if (major == 2 || (major >= 128 && major <= 135)) {
        return "a pseudo-terminal's master side: commands would reach no controller";
    }
    return nullptr;
}

}  // namespace kelvoria::port_device

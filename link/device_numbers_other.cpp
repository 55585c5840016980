// Elsewhere the device numbers tell nothing the panel knows: a character
// device that is a terminal is taken as a possible line.
#include "port_device_unix.h"

namespace kelvoria::port_device {

const char* NotALine(unsigned, unsigned) {
    return nullptr;
}

}  // namespace kelvoria::port_device

#include <gtest/gtest.h>

#include "port_device_unix.h"

namespace kelvoria {
namespace {

// Which device numbers are taken as a possible serial line, at the edges of
// the kernel's ranges: the default port 1 (/dev/ttyS0) sits right after the
// last virtual console, the pseudo-terminals' slave sides right after their
// master sides. Only the numbers: no device is opened.
TEST(PortDevice, DeviceNumbersAtTheEdgesOfTheKernelsRanges) {
    struct Case {
        const char* device;
        unsigned major, minor;
        bool line;
    };
    const Case cases[] = {
        {"/dev/tty0, the current virtual console", 4, 0, false},
        {"/dev/tty63, the last virtual console", 4, 63, false},
        {"/dev/ttyS0, port 1 by default", 4, 64, true},
        {"/dev/ttyS1", 4, 65, true},
        {"/dev/ttyS191, the last of its major", 4, 255, true},
        {"/dev/tty, the controlling terminal", 5, 0, false},
        {"/dev/console", 5, 1, false},
        {"/dev/ptmx, the multiplexer", 5, 2, false},
        {"/dev/ptyp0, an old-style master side", 2, 0, false},
        {"/dev/ptyef, the last old-style master side", 2, 255, false},
        {"/dev/ttyp0, an old-style slave side", 3, 0, true},
        {"the first new-style master side", 128, 0, false},
        {"the last new-style master side", 135, 255, false},
        {"/dev/pts/0, the first slave side", 136, 0, true},
        {"/dev/pts/2048, a slave side of the next major", 143, 0, true},
        {"/dev/ttyACM0", 166, 0, true},
        {"/dev/ttyUSB0", 188, 0, true},
    };
    for (const Case& c : cases) {
        const char* why = port_device::NotALine(c.major, c.minor);
        EXPECT_EQ(why == nullptr, c.line)
            << c.device << " (" << c.major << ", " << c.minor << "): " << (why ? why : "a line");
    }
}

}  // namespace
}  // namespace kelvoria

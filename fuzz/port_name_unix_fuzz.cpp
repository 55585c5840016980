// KELVORIA_PORT1 as bytes, on Unix: the path it names, the lock file that
// guards it, and whether device numbers taken from it may be a serial line.
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "port_device_unix.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvoria::port_device;
    const QByteArray name(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray path = SystemPath(name);
    // A bare name lands in /dev; a path is taken as given, never shortened.
    if (!path.endsWith(name) || (!path.startsWith('/') && !name.startsWith('.'))) {
        std::abort();
    }
    const QString lock = LockFilePath(QFile::decodeName(path));
    // The lock file's name has no folder of the device's in it.
    if (!lock.isEmpty() && lock.mid(lock.lastIndexOf('/') + 1).contains('/')) {
        std::abort();
    }
    if (size >= 2) {
        (void)NotALine(data[0], data[1]);
    }
    return 0;
}

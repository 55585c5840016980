// A lock file another program left for the port: any bytes at all, read as
// the panel reads them to say who holds the port.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "fuzz_file.h"
#include "port_device_unix.h"

namespace {

// The one place that names the parser: the record's bytes in, its holder (or
// none) out. The record is read from a file, as the panel finds it.
std::optional<kelvoria::port_device::LockHolder> ReadRecord(const std::uint8_t* data,
                                                            std::size_t size) {
    return kelvoria::port_device::ReadLock(kelvoria::fuzz::WriteScratch("LCK..ttyS0", data, size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto holder = ReadRecord(data, size);
    // Whatever the bytes, an existing lock file has a holder to name.
    if (!holder || holder->who.empty()) {
        std::abort();
    }
    return 0;
}

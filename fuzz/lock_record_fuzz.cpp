// A lock file another program left for the port: any bytes at all, read as
// the panel reads them to learn which process holds the port.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lock_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvoria::lock_record;
    const auto holder = Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!holder) {
        return 0;  // unreadable: refused, never taken over
    }
    // Only a process the kernel could have handed out is named, and the
    // record the panel writes for it reads back as the same process.
    if (holder->process < 1 || holder->process > kMaxProcess) {
        std::abort();
    }
    const auto again = Parse(TextRecord(holder->process));
    if (!again || again->process != holder->process) {
        std::abort();
    }
    return 0;
}

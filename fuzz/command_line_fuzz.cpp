// The program's arguments: the bytes split at each NUL into argv, as the
// system hands them over, answered and then refused as main does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "command_line.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The help and version text go nowhere; libFuzzer keeps its own output.
    if (!std::freopen("/dev/null", "w", stdout)) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exactly as long as the arguments: a read past the last one's end is
    // outside the block, where AddressSanitizer sees it.
    std::vector<char> bytes;
    bytes.reserve(size + 1);
    bytes.assign(data, data + size);
    bytes.push_back('\0');
    std::vector<char*> argv{const_cast<char*>("kelvoria-shutter-display")};
    for (std::size_t start = 0; start < bytes.size();) {
        argv.push_back(&bytes[start]);
        while (bytes[start] != '\0') {
            ++start;
        }
        ++start;
    }
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    // Answered (0), unwritable (1), or refused beside --version or --help (2).
    if (const auto status = kelvoria::AnswerCommandLine(argc, argv.data())) {
        if (*status < 0 || *status > 2) {
            std::abort();
        }
        return 0;
    }
    // Anything left that is not "--" is refused with status 2.
    if (const auto status = kelvoria::RefuseLeftovers(argc, argv.data()); status && *status != 2) {
        std::abort();
    }
    return 0;
}

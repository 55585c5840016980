#include "voice.h"

#include <cstdio>

namespace kelvoria {

std::string_view ProgramName() {
    return KELVORIA_APP_NAME;
}

void Say(std::string_view text) {
    const std::string_view name = ProgramName();
    // One write per line where the C library allows it: lines from two
    // threads do not interleave.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
}

}  // namespace kelvoria

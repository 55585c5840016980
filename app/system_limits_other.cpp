// Windows has no per-process limit on handles that a box could meet.
#include <string>

#include "system_limits.h"

namespace kelvoria::system_limits {

bool SetAsideForBox(std::string&) {
    return true;
}

bool ReleaseForBox() {
    return true;
}

}  // namespace kelvoria::system_limits

// Systems whose windows need no connection that can break under the program
// (Windows): the probe never finds a break.
#include "display_connection.h"

namespace kelvoria::display_connection {

Probe OfApplication() {
    return [] { return std::optional<std::string>(); };
}

}  // namespace kelvoria::display_connection

#pragma once

#include <functional>
#include <optional>
#include <string>

// Whether Qt's own connection to the display (the X server, the Wayland
// compositor) has broken. Qt ends the process soon after it finds a broken
// connection, on X11 through exit() and on Wayland through _exit() from
// whichever thread found it, saying only a warning first: whoever hears a
// message from Qt asks this, rather than reading the message's wording. One
// file per kind of system (display_connection_unix.cpp, _other.cpp).
namespace kelvoria::display_connection {

// What broke the connection ("X11 connection error 1", "Broken pipe"), or
// nothing while it holds. Safe to call from any thread while the application
// object exists.
using Probe = std::function<std::optional<std::string>()>;

// The probe for the application object's platform; one that never finds a
// break on a platform without a connection to lose.
Probe OfApplication();

}  // namespace kelvoria::display_connection

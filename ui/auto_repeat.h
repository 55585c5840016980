#pragma once

namespace kelvoria {

// Asks the desktop to send a held key as repeated presses with no release
// until the key is let go (the X server's detectable auto-repeat). True when
// granted; elsewhere, and on a desktop that cannot, false and nothing changes.
bool AskDetectableAutoRepeat();

}  // namespace kelvoria

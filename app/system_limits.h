#pragma once

#include <optional>
#include <string>

namespace kelvoria::system_limits {

// What the panel needs of the system before its first window, and the
// headroom a message box needs at the end. At the limits of the machine
// (ulimit -u, ulimit -n) Qt does not fail cleanly: a thread it cannot start
// leaves a paint waiting for it for ever, and a descriptor it cannot receive
// from the X server leaves a window waiting for it, black. So the panel asks
// first, and keeps a few descriptors aside for its box.

// How many threads beside the main one the panel may need at once: Qt's
// event reader and message bus, the sound, and Qt's painting helpers (one
// per processor), with two to spare.
int ThreadsNeeded();

// Made once, before the application object, with the standard descriptors
// in place: that many threads can be started at once, and the descriptors
// for a box are set aside. Otherwise what is short, to be said in a line
// (the panel then ends before any window).
std::optional<std::string> Check();

// Gives the set-aside descriptors back for the box about to be shown. False
// when they were never set aside (Check was not made or failed), or could
// not be taken back: no box then, the line alone.
bool ReleaseForBox();

// One per system, for Check: sets the box's descriptors aside, or says why not.
bool SetAsideForBox(std::string& why);

}  // namespace kelvoria::system_limits

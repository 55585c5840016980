#pragma once

#include <optional>

namespace kelvoria {

// The few arguments the program answers itself, before anything else runs:
// --version, and --help or -h, print to standard output and the program ends,
// with no window, no sound and no port, with or without a display. Every
// other argument is left to Qt, which takes its own (-platform, -display, ...).
// Returns the status to end with when an argument was answered.
std::optional<int> AnswerCommandLine(int argc, char* argv[]);

}  // namespace kelvoria

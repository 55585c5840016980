#pragma once

#include <optional>

namespace kelvoria {

// The few arguments the program answers itself, before anything else runs:
// --version, and --help or -h, print to standard output and the program ends,
// with no window, no sound and no port, with or without a display; status 1
// with a line when the output cannot take the answer. Beside them only Qt's
// own options are taken: any other argument is named and refused (status 2)
// rather than answered over. Without them every argument is left to Qt, which
// takes its own (-platform, -display, ...); RefuseLeftovers then refuses what
// Qt did not take.
// Returns the status to end with when an argument was answered or refused.
std::optional<int> AnswerCommandLine(int argc, char* argv[]);

// What is left once Qt has taken its own options: any argument there is one
// the panel does not take, and all of them are named in one line on standard
// error rather than ignored (a mistyped --version, a port given as an
// argument). Returns the status to end with (2) when one is found.
std::optional<int> RefuseLeftovers(int argc, char* argv[]);

}  // namespace kelvoria

#pragma once

#include <string_view>

namespace kelvoria {

// The program's name as the operator knows it: the title of its boxes and
// the start of every line it writes on standard error.
std::string_view ProgramName();

// One line on standard error, in the program's voice:
// "Kelvoria Shutter Display: <text>". Flushed at once, so the line is there
// however the process ends next.
void Say(std::string_view text);

}  // namespace kelvoria

#pragma once

class QThread;

namespace kelvoria {

// What the sound's thread needs from the system, one file per system
// (sound_system_unix.cpp, sound_system_win.cpp), with SoundControl's
// HomeFolder and LocalPath.

// Once started, the thread and the sound library's own threads, which it
// starts, take the lowest share of the processor where the system sets it per
// thread: loading and decoding must not slow the windows, the window system
// or anything else.
void LowerPriorityOnStart(QThread& thread);

}  // namespace kelvoria

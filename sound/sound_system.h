#pragma once

#include <memory>

class QThread;

namespace kelvoria {

class SoundPlayer;

// What the sound's thread needs from the system, one file per system: the
// player in sound_system_unix.cpp and sound_system_win.cpp, with
// SoundControl's HomeFolder and LocalPath; the thread's share of the
// processor in thread_priority_linux.cpp and thread_priority_other.cpp.

// Once started, the thread and the sound library's own threads, which it
// starts, take the lowest share of the processor where the system sets it per
// thread: opening the file and starting the sound must not slow the windows,
// the window system or anything else.
void LowerPriorityOnStart(QThread& thread);

// The system's player, called on the sound thread when there is a file to
// play; null, after one line on standard error, when it cannot be had.
std::unique_ptr<SoundPlayer> MakeSoundPlayer();

}  // namespace kelvoria

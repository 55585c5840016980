#pragma once

#include <QString>

namespace kelvoria {

// The part of the start-up sound that needs the system's sound libraries,
// one implementation per system: on Linux a player process of its own
// (player_process_unix.cpp, running sound_player_main_unix.cpp), on Windows
// the system's player in a module loaded on the sound thread only when there
// is a file to play (wave_player_win.cpp). Either way the panel starts
// without those libraries. Every call returns promptly, whatever the sound
// server does.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // path is what the player opens; shown_name is what a message names.
    virtual void Open(const QString& path, const QString& shown_name) = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
};

// The Windows module's one entry point: a new player, owned by the caller,
// or null when the system gives none.
using CreateSoundPlayer = SoundPlayer* (*)();
inline constexpr char kCreateSoundPlayer[] = "kelvoria_create_sound_player";

}  // namespace kelvoria

#pragma once

#include <QString>

namespace kelvoria {

// The part of the start-up sound that needs the system's sound libraries,
// one implementation per system (pulse_player_unix.cpp, wave_player_win.cpp).
// It is built as a module of its own and loaded on the sound thread only when
// there is a file to play, so that the panel starts without those libraries.
// Every call returns at once, whatever the sound server does.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // path is what the library opens; shown_name is what a message names.
    virtual void Open(const QString& path, const QString& shown_name) = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
};

// The module's one entry point: a new player, owned by the caller, or null
// when the system gives none.
using CreateSoundPlayer = SoundPlayer* (*)();
inline constexpr char kCreateSoundPlayer[] = "kelvoria_create_sound_player";

}  // namespace kelvoria

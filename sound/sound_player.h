#pragma once

#include <QString>

namespace kelvoria {

// The part of the start-up sound that needs the system's sound libraries,
// one implementation per system, each a player process of its own: on Linux
// player_process_unix.cpp, running sound_player_main_unix.cpp; on Windows
// player_process_win.cpp, running sound_player_main_win.cpp. Either way the
// panel never loads those libraries. Every call returns promptly, whatever
// the sound server does.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // path is what the player opens; shown_name is what a message names.
    virtual void Open(const QString& path, const QString& shown_name) = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
};

}  // namespace kelvoria

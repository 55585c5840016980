#pragma once

#include <QString>
#include <chrono>
#include <memory>

#include "sound_player.h"

namespace kelvoria {

// The start-up sound played by a process of its own (kelvoria-sound-player):
// the panel hands it the checked file and a stop line (its standard input),
// and never maps a sound library or loads an audio driver itself. Stopping
// closes the line and, should the player not be gone within kStopGrace, ends
// it; either way it is gone before Stop returns, within kStopGrace +
// kKillBound. A player that crashed on the file is named in one line; one
// the panel ended is not. One file per system:
// - player_process_unix.cpp: the player runs in a process group of its own,
//   is handed the file itself and is reaped, with whatever it started in its
//   group, as it ends, when the thread that started it handles events; a
//   player that ended on a signal of its own is named.
// - player_process_win.cpp: the player runs in a job that ends it when the
//   panel's last handle to the job closes, that is when the panel ends,
//   however it ends; a player that ended without its word on its report line
//   (its standard output), as a crash or an abort ends it, is named.
class PlayerProcess final : public SoundPlayer {
public:
    static constexpr std::chrono::milliseconds kStopGrace{100};
    static constexpr std::chrono::milliseconds kKillBound{1000};

    explicit PlayerProcess(QString program);
    ~PlayerProcess() override;
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    void Open(const QString& path, const QString& shown_name) override;
    void Play() override;
    void Stop() override;

    // The running player's process number, or -1.
    int Pid() const;

private:
    // The system's handles on the player and its lines, in its own file.
    struct System;
    std::unique_ptr<System> system_;
};

}  // namespace kelvoria

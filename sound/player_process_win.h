#pragma once

#include <QString>
#include <chrono>
#include <string>

#include "sound_player.h"

namespace kelvoria {

// The start-up sound on Windows, played by a process of its own
// (kelvoria-sound-player.exe): the panel hands it the checked file's path and
// a stop line (its standard input), and never loads an audio driver itself.
// The player lives in a job that ends it when the panel's last handle to the
// job closes, that is when the panel ends, however it ends. Stopping closes
// the line and, should the player not be gone within kStopGrace, ends it;
// either way it is gone before Stop returns, within kStopGrace + kKillBound.
// A player that ended without its word on its report line (its standard
// output), as a crash or an abort ends it, is named in one line.
class PlayerProcess : public SoundPlayer {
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

private:
    QString program_;
    QString path_;
    QString shown_name_;
    void* process_ = nullptr;    // the running player's handle
    void* stop_line_ = nullptr;  // the write end of its standard input
    void* report_ = nullptr;     // the read end of its standard output
    bool spawn_reported_ = false;
};

}  // namespace kelvoria

#pragma once

#include <sys/types.h>

#include <QSocketNotifier>
#include <QString>
#include <chrono>
#include <memory>
#include <string>

#include "sound_player.h"

namespace kelvoria {

// The start-up sound on Linux, played by a process of its own
// (kelvoria-sound-player) in a process group of its own: the panel hands it
// the checked file and a stop line, and never maps a sound library itself.
// Stopping closes the line and, should the player not be gone within
// kStopGrace, kills it; either way it is reaped before Stop returns, within
// kStopGrace + kKillBound, and whatever it started in its group is killed
// with it. A player that ends by itself is reaped, and its group ended, as it
// ends, when the thread that started it handles events. A player that ended
// on a signal of its own (a decoder that crashed) is named in one line.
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

    // The running player, or -1.
    pid_t Pid() const { return pid_; }

private:
    void CloseFile();
    void OnEnded();
    // Reaps the ended player (killed: by Stop) and forgets it.
    void Collect(bool killed);
    void Forget();

    QString program_;
    std::string shown_name_;
    int file_fd_ = -1;
    int stop_fd_ = -1;  // the write end of the player's standard input
    pid_t pid_ = -1;
    int pidfd_ = -1;  // the running player's process descriptor, if the system has them
    bool spawn_reported_ = false;
    std::unique_ptr<QSocketNotifier> ended_watch_;  // on pidfd_, while it runs
};

}  // namespace kelvoria

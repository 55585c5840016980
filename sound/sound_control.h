#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "sound_command.h"

class QThread;

namespace kelvoria {

class SoundWorker;

// The start-up sound, driven by commands (sound_command.h): Open and Play
// start the file once from its beginning, Stop ends it. Every command returns at
// once: the file, the sound library and the device live on a thread that
// this object owns, so a slow file or a hung sound server never holds up a
// window. Nothing is read back: a missing or unplayable file, or no sound
// server, just gives no sound.
class SoundControl {
public:
    // How long Finish waits for the sound thread. The player stops within
    // 100 ms and waits for the sound server for at most 2 s, so the thread
    // ends well within this unless something is badly wrong.
    static constexpr std::chrono::milliseconds kFinishBound{3000};

    SoundControl();
    // Finishes the thread if the owner has not; one that will not end is
    // left to the end of the program.
    ~SoundControl();
    SoundControl(const SoundControl&) = delete;
    SoundControl& operator=(const SoundControl&) = delete;

    void SetDeviceType(SoundDevice type) { device_type_ = type; }
    void SetFileName(const QString& name) { file_name_ = name; }
    void Command(SoundCommand command);

    // Commands given while held wait, in order, until released: the program
    // holds them until the splash is painted on screen, so that loading the
    // sound library never competes with putting up and painting the first window.
    void HoldCommands() { held_ = true; }
    void ReleaseCommands();

    // Stops the sound and ends the thread, waiting at most bound. False when
    // the thread is still running then: the caller decides how the program
    // ends without it.
    bool Finish(std::chrono::milliseconds bound = kFinishBound);
    // True from the first command that reached the thread until Finish.
    bool ThreadRunning() const;

    // Where a Windows path lands on this host: on hosts without drive
    // letters, C:\ is the folder KELVORIA_DRIVE_C names, else the home folder.
    static QString LocalPath(const QString& windows_path);
    // The user's home: HOME, or the password database's entry when unset.
    static QString HomeFolder();

    // True once the sound thread has a file to play and has been asked to play it.
    bool IsPlaying() const { return *playing_; }

private:
    void Send(SoundCommand command);

    bool held_ = false;
    std::vector<SoundCommand> waiting_;
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<SoundWorker> worker_;
    SoundDevice device_type_ = SoundDevice::None;
    QString file_name_;
    // Shared with the worker, which may outlive this object (see ~SoundControl).
    std::shared_ptr<std::atomic<bool>> playing_ = std::make_shared<std::atomic<bool>>(false);
    bool no_thread_ = false;  // the system refused the thread: silence from then on
};

}  // namespace kelvoria

#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QThread;

namespace kelvoria {

class SoundWorker;

// The start-up sound, driven by a command word: "Open" and "Play" start the
// file once from its beginning, "Stop" ends it. Every command returns at
// once: the file, the sound library and the device live on a thread of their
// own, so a slow file or a hung sound server never holds up a window. Nothing
// is read back: a missing or unplayable file, or no sound device, just gives
// no sound.
class SoundControl {
public:
    SoundControl() = default;
    // Lets the sound thread release everything and end by itself; never waits for it.
    ~SoundControl();
    SoundControl(const SoundControl&) = delete;
    SoundControl& operator=(const SoundControl&) = delete;

    void SetDeviceType(const QString& type) { device_type_ = type; }
    void SetFileName(const QString& name) { file_name_ = name; }
    void Command(std::string_view command);

    // Commands given while held wait, in order, until released: the splash
    // holds them until it is painted on screen, so that loading the sound library
    // never competes with putting up and painting the first window.
    void HoldCommands() { held_ = true; }
    void ReleaseCommands();

    // Where a Windows path lands on this host: on hosts without drive
    // letters, C:\ is the folder KELVORIA_DRIVE_C names, else the home folder.
    static QString LocalPath(const QString& windows_path);
    // The user's home: HOME, or the password database's entry when unset.
    static QString HomeFolder();

    // True once the sound thread has a file to play and has been asked to play it.
    bool IsPlaying() const { return *playing_; }

    // Sound threads not yet finished, in the whole program. An ending program
    // with any left must not wait for them: they may be stuck in the library.
    static int RunningThreads() { return running_threads_; }

private:
    void Send(std::string_view command);

    bool held_ = false;
    std::vector<std::string> waiting_;
    QThread* thread_ = nullptr;
    SoundWorker* worker_ = nullptr;
    QString device_type_;
    QString file_name_;
    // Shared with the worker, which may still run after this control is gone.
    std::shared_ptr<std::atomic<bool>> playing_ = std::make_shared<std::atomic<bool>>(false);
    static std::atomic<int> running_threads_;
};

}  // namespace kelvoria

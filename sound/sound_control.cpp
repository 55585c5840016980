#include "sound_control.h"

#include <QDeadlineTimer>
#include <QThread>
#include <memory>
#include <string>
#include <utility>

#include "sound_file.h"
#include "sound_player.h"
#include "sound_system.h"
#include "voice.h"

namespace kelvoria {

// Lives on the sound thread: the file and the player are opened, used and
// released there only.
// It shares whether the sound plays with its control rather than pointing
// into it: a control that gave up waiting for the thread (Finish timed out)
// and went away leaves the worker's last commands writing to something alive.
class SoundWorker : public QObject {
public:
    explicit SoundWorker(std::shared_ptr<std::atomic<bool>> playing)
        : playing_(std::move(playing)) {}

    void Open(const QString& path) {
        file_ = std::make_unique<SoundFile>(path);
        switch (file_->status()) {
            case SoundFile::Status::Open:
                break;
            case SoundFile::Status::Refused:
                // A header no player takes: said here, the same on every
                // system, before any player could trip on it.
                Say("the start-up sound " + path.toStdString() +
                    ": not played: " + file_->reason());
                file_.reset();
                return;
            case SoundFile::Status::TooLarge:
                Say("the start-up sound " + path.toStdString() + " is larger than " +
                    std::to_string(kSoundFileLimit >> 20) + " MiB and is not played");
                [[fallthrough]];
            default:
                file_.reset();  // silence: a missing file, a FIFO, a device or a folder
                return;
        }
        if (!player_) {
            player_ = MakeSoundPlayer();
        }
        if (player_) {
            player_->Open(file_->PlayPath(), path);
        }
    }
    void Play() {
        if (player_ && file_) {
            player_->Play();
            *playing_ = true;
        }
    }
    void Stop() {
        if (player_) {
            player_->Stop();
        }
        *playing_ = false;
    }
    // The last command: stops the sound and lets go of the server and the file.
    void Release() {
        Stop();
        player_.reset();
        file_.reset();
    }

private:
    std::shared_ptr<std::atomic<bool>> playing_;
    std::unique_ptr<SoundFile> file_;
    std::unique_ptr<SoundPlayer> player_;
};

void SoundControl::Command(SoundCommand command) {
    if (held_) {
        waiting_.push_back(command);
        return;
    }
    Send(command);
}

void SoundControl::ReleaseCommands() {
    held_ = false;
    for (const SoundCommand command : std::exchange(waiting_, {})) {
        Send(command);
    }
}

SoundControl::SoundControl() = default;

void SoundControl::Send(SoundCommand command) {
    if (!thread_) {
        if (command == SoundCommand::Stop || device_type_ != SoundDevice::WaveAudio) {
            return;  // nothing started, nothing to stop
        }
        if (no_thread_) {
            return;  // said once already
        }
        thread_ = std::make_unique<QThread>();
        thread_->setObjectName(QStringLiteral("sound"));
        worker_ = std::make_unique<SoundWorker>(playing_);
        worker_->moveToThread(thread_.get());
        LowerPriorityOnStart(*thread_);
        thread_->start(QThread::LowPriority);
        if (!thread_->isRunning()) {
            // The system gives no more threads (a process limit): the
            // commands would wait for a thread that never runs. Silence.
            no_thread_ = true;
            worker_.reset();
            thread_.reset();
            Say("the start-up sound has no thread to play on (the system gave none); the splash "
                "is silent");
            return;
        }
    }
    SoundWorker* worker = worker_.get();
    switch (command) {
        case SoundCommand::Open: {
            const QString path = LocalPath(file_name_);
            QMetaObject::invokeMethod(worker, [worker, path] { worker->Open(path); });
            break;
        }
        case SoundCommand::Play:
            QMetaObject::invokeMethod(worker, [worker] { worker->Play(); });
            break;
        case SoundCommand::Stop:
            QMetaObject::invokeMethod(worker, [worker] { worker->Stop(); });
            *playing_ = false;
            break;
    }
}

bool SoundControl::ThreadRunning() const {
    return thread_ && thread_->isRunning();
}

bool SoundControl::Finish(std::chrono::milliseconds bound) {
    if (!thread_) {
        return true;
    }
    SoundWorker* worker = worker_.get();
    QMetaObject::invokeMethod(worker, [worker] { worker->Release(); });
    thread_->quit();
    if (!thread_->wait(QDeadlineTimer(bound))) {
        return false;
    }
    worker_.reset();
    thread_.reset();
    *playing_ = false;
    return true;
}

SoundControl::~SoundControl() {
    if (!Finish()) {
        // Stuck in the sound library past every bound: destroying a running
        // thread would abort the program, so it is left to the program's end.
        (void)thread_.release();
        (void)worker_.release();
    }
}

}  // namespace kelvoria

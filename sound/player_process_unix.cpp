#include "player_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "voice.h"

extern char** environ;

namespace kelvoria {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Whether the player has ended: Running, or Ended and left unreaped (so that
// its number, and its group's, stay its own until it is reaped), or Gone, reaped
// already by the system (the panel started with SIGCHLD ignored).
enum class State { Running, Ended, Gone };

State StateOf(pid_t pid) {
    siginfo_t info{};
    if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return errno == ECHILD ? State::Gone : State::Running;
    }
    return info.si_pid == pid ? State::Ended : State::Running;
}

// Waits until deadline for the player to end; pidfd, when there is one,
// wakes the wait as it ends. Signals do not lengthen the wait.
bool EndsBy(pid_t pid, int pidfd, Clock::time_point deadline) {
    for (;;) {
        if (StateOf(pid) != State::Running) {
            return true;
        }
        const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        if (pidfd >= 0) {
            pollfd ended{pidfd, POLLIN, 0};
            ::poll(&ended, 1, int(left.count()));
        } else {
            // Without process descriptors: look every 2 ms.
            const timespec nap{0, long(std::min(left, milliseconds(2)).count()) * 1'000'000};
            ::nanosleep(&nap, nullptr);
        }
    }
}

// An ended player's status, once whatever it started in its group is killed
// too: its unreaped end still holds the group's number, so the signal reaches
// nothing else.
int Reap(pid_t pid) {
    if (StateOf(pid) == State::Gone) {
        return 0;
    }
    ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// fd moved above the three standard descriptors and the player's file (3), so
// that handing them down never overwrites one with another; -1 on failure.
int AboveStandard(int fd) {
    if (fd < 0 || fd > 3) {
        return fd;
    }
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 4);
    ::close(fd);
    return moved;
}

}  // namespace

// The running player and what the panel holds of it.
struct PlayerProcess::System {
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

PlayerProcess::PlayerProcess(QString program) : system_(std::make_unique<System>()) {
    system_->program_ = std::move(program);
}

PlayerProcess::~PlayerProcess() {
    Stop();
    system_->CloseFile();
}

int PlayerProcess::Pid() const {
    return system_->pid_;
}

void PlayerProcess::Open(const QString& path, const QString& shown_name) {
    System& s = *system_;
    Stop();
    s.CloseFile();
    s.shown_name_ = shown_name.toLocal8Bit().toStdString();
    // A descriptor of its own (path may name the checked one): the player
    // reads from it, and each playing starts it again from the beginning.
    s.file_fd_ = AboveStandard(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    // Opened without waiting, in case the name now stands for something else;
    // read by the player as the ordinary file the check found, blocking.
    struct stat info {};
    if (s.file_fd_ >= 0 &&
        (::fstat(s.file_fd_, &info) != 0 || !S_ISREG(info.st_mode) ||
         ::fcntl(s.file_fd_, F_SETFL, ::fcntl(s.file_fd_, F_GETFL) & ~O_NONBLOCK) != 0)) {
        s.CloseFile();
    }
}

void PlayerProcess::Play() {
    System& s = *system_;
    Stop();
    if (s.file_fd_ < 0 || ::lseek(s.file_fd_, 0, SEEK_SET) != 0) {
        return;
    }
    int stop_line[2];
    if (::pipe2(stop_line, O_CLOEXEC) != 0) {
        return;
    }
    stop_line[0] = AboveStandard(stop_line[0]);
    stop_line[1] = AboveStandard(stop_line[1]);
    if (stop_line[0] < 0 || stop_line[1] < 0) {
        for (const int fd : stop_line) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        return;
    }
    // A player not handed its stop line and its file is not started at all:
    // it would read the panel's standard input, or nothing.
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    int error = posix_spawn_file_actions_init(&files);
    if (error == 0 && (error = posix_spawnattr_init(&attributes)) != 0) {
        posix_spawn_file_actions_destroy(&files);
    }
    if (error != 0) {
        ::close(stop_line[0]);
        ::close(stop_line[1]);
        if (!std::exchange(s.spawn_reported_, true)) {
            Say(std::string("the sound player could not be prepared (") + std::strerror(error) +
                "); the splash is silent");
        }
        return;
    }
    error = posix_spawn_file_actions_adddup2(&files, stop_line[0], STDIN_FILENO);
    if (error == 0) {
        error = posix_spawn_file_actions_adddup2(&files, s.file_fd_, 3);
    }
    // Nothing else of the panel's: not the port, not the lock.
    if (error == 0) {
        error = posix_spawn_file_actions_addclosefrom_np(&files, 4);
    }
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // A process group of its own: whatever it starts is ended with it.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    const QByteArray program = QFile::encodeName(s.program_);
    std::string parent = std::to_string(::getpid());
    std::vector<char*> arguments{const_cast<char*>(program.constData()), s.shown_name_.data(),
                                 parent.data(), nullptr};
    pid_t pid = -1;
    if (error == 0) {
        error = ::posix_spawn(&pid, program.constData(), &files, &attributes, arguments.data(),
                              environ);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    ::close(stop_line[0]);
    if (error != 0) {
        ::close(stop_line[1]);
        if (!std::exchange(s.spawn_reported_, true)) {
            Say("the sound player " + program.toStdString() + " could not be started (" +
                std::strerror(error) + "); the splash is silent");
        }
        return;
    }
    s.pid_ = pid;
    // Signals go through this, never to a number the system may have given
    // to another process meanwhile; none when the system has no such thing.
    s.pidfd_ = int(::syscall(SYS_pidfd_open, pid, 0));
    s.stop_fd_ = stop_line[1];
    // Reaped as soon as it ends by itself, where the thread that started it
    // handles its events; without them (or process descriptors) at Stop.
    if (s.pidfd_ >= 0 && QAbstractEventDispatcher::instance()) {
        s.ended_watch_ = std::make_unique<QSocketNotifier>(s.pidfd_, QSocketNotifier::Read);
        QObject::connect(s.ended_watch_.get(), &QSocketNotifier::activated, s.ended_watch_.get(),
                         [&s] { s.OnEnded(); });
    }
}

void PlayerProcess::System::OnEnded() {
    if (pid_ < 0 || StateOf(pid_) == State::Running) {
        return;
    }
    // Not deleted inside its own signal.
    QSocketNotifier* watch = ended_watch_.release();
    watch->setEnabled(false);
    watch->deleteLater();
    Collect(false);
}

void PlayerProcess::Stop() {
    System& s = *system_;
    if (s.pid_ < 0) {
        return;
    }
    s.ended_watch_.reset();
    // The end of its stop line ends the sound; a player that does not answer
    // is killed, with its group.
    ::close(std::exchange(s.stop_fd_, -1));
    bool killed = false;
    if (!EndsBy(s.pid_, s.pidfd_, Clock::now() + kStopGrace)) {
        killed = s.pidfd_ >= 0
                     ? ::syscall(SYS_pidfd_send_signal, s.pidfd_, SIGKILL, nullptr, 0) == 0
                     : ::kill(s.pid_, SIGKILL) == 0;
        ::kill(-s.pid_, SIGKILL);
        if (!EndsBy(s.pid_, s.pidfd_, Clock::now() + kKillBound)) {
            Say("the sound player (process " + std::to_string(s.pid_) +
                ") did not end when killed; left behind");
            s.Forget();
            return;
        }
    }
    s.Collect(killed);
}

void PlayerProcess::System::Collect(bool killed) {
    const int status = Reap(pid_);
    if (WIFSIGNALED(status) && !(killed && WTERMSIG(status) == SIGKILL)) {
        // A player that crashed on the file: the sound is lost, nothing else.
        Say("the start-up sound " + shown_name_ + ": cut short: its player ended on signal " +
            std::to_string(WTERMSIG(status)) + " (" + ::strsignal(WTERMSIG(status)) + ")");
    }
    Forget();
}

void PlayerProcess::System::Forget() {
    if (stop_fd_ >= 0) {
        ::close(std::exchange(stop_fd_, -1));
    }
    if (pidfd_ >= 0) {
        ::close(std::exchange(pidfd_, -1));
    }
    pid_ = -1;
}

void PlayerProcess::System::CloseFile() {
    if (file_fd_ >= 0) {
        ::close(std::exchange(file_fd_, -1));
    }
}

}  // namespace kelvoria

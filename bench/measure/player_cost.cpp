/*
 * Starts the panel's sound player on its own, lets it play for the given time, stops it, and
 * returns its CPU time, memory and lifetime. The child gets the sound file on descriptor 3, the
 * log on standard output and error, and the read end of a pipe on standard input; closing the
 * pipe's write end is what stops it. Memory is read from /proc while it still plays, and CPU comes
 * from the resource usage that wait4 reports when it is reaped.
 */
#include "player_cost.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "clock.h"
#include "process.h"

extern char** environ;

namespace kelvoria::bench {

namespace {
// Seconds and microseconds to milliseconds: 1 s and 250000 µs give 1250.0.
double Ms(const timeval& t) {
    return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0;
}
}  // namespace

PlayerCost MeasurePlayer(const std::string& player, const std::string& sound_file,
                         std::chrono::milliseconds playing, const std::string& output) {
    const int file = ::open(sound_file.c_str(), O_RDONLY | O_CLOEXEC);
    const int log = ::open(output.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    int stop_line[2];
    if (file < 0 || log < 0 || ::pipe2(stop_line, O_CLOEXEC) != 0) {
        throw std::runtime_error("the sound player's files: " + std::string(std::strerror(errno)));
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Duplicating onto the target descriptors clears close-on-exec on the copies, so only these
    // four reach the player while the O_CLOEXEC originals stay behind.
    posix_spawn_file_actions_adddup2(&files, stop_line[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&files, log, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files, log, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&files, file, 3);
    std::string parent = std::to_string(::getpid()), name = "aamra[1].wav";
    std::vector<char*> argv{const_cast<char*>(player.c_str()), name.data(), parent.data(), nullptr};
    const auto start = Clock::now();
    pid_t pid = -1;
    // posix_spawn does no PATH lookup, so player must be a path to the program.
    const int error = ::posix_spawn(&pid, player.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    ::close(stop_line[0]);
    ::close(file);
    ::close(log);
    if (error != 0) {
        ::close(stop_line[1]);
        throw std::runtime_error(player + ": " + std::strerror(error));
    }
    std::this_thread::sleep_for(playing);
    // Read while it plays: its usage after the end would count the driver's
    // own memory too, which the spawn shared until the player's program began.
    PlayerCost cost;
    cost.peak_mib = double(PeakRssKiB(pid)) / 1024.0;
    cost.pss_mib = double(ProportionalKiB(pid)) / 1024.0;
    ::close(stop_line[1]);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    cost.lifetime_ms = Ms(Clock::now() - start);
    cost.cpu_ms = Ms(usage.ru_utime) + Ms(usage.ru_stime);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(player + " ended with status " + std::to_string(status) +
                                 " (see " + output + ")");
    }
    return cost;
}

}  // namespace kelvoria::bench

/*
 * Starts, waits on and stops child processes for the benchmark driver, and reads their CPU time
 * and memory. Spawn builds the child's environment and standard descriptors from a SpawnSpec. Run
 * waits for the child, Stop signals and reaps it, and Running polls it without blocking. CpuMs
 * reads the process's CPU clock, and the two memory readers parse one line of a file under /proc
 * for that pid, so they need the process still alive and not yet reaped.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace kelvoria::bench {

namespace {
std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Polls every 20 ms until the child is reaped or the time is up. The do-while checks at least
// once, even for a zero wait. It returns true only if this call reaped the child.
bool Reap(pid_t pid, std::chrono::milliseconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    do {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}
}  // namespace

pid_t Spawn(const SpawnSpec& launch) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool overridden = false;
        for (const auto& extra : launch.extra_env) {
            // The prefix keeps the '=', so KELVORIA_PORT1= drops only that variable and not
            // KELVORIA_PORT10. Inherited entries it matches are left out, and the extra ones are
            // appended after the rest.
            const auto name = extra.substr(0, extra.find('=') + 1);
            overridden = overridden || entry.rfind(name, 0) == 0;
        }
        if (!overridden) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), launch.extra_env.begin(), launch.extra_env.end());
    std::vector<char*> envp, argv;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    // The arguments are copied because posix_spawnp wants char* and the spec is const. These
    // strings, like env behind envp, must outlive the spawn call.
    std::vector<std::string> args = launch.argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (launch.stdin_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, launch.stdin_fd, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (launch.stdout_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, launch.stdout_fd, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, launch.output.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
    }
    // Standard error always goes to the output file, even when stdout_fd sends standard output
    // elsewhere.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, launch.output.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        throw std::runtime_error(launch.argv[0] + ": " + std::strerror(failed));
    }
    return pid;
}

int Run(const SpawnSpec& launch) {
    const pid_t pid = Spawn(launch);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A death by signal is reported the way shells do: SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    if (!Reap(pid, std::chrono::seconds(3))) {
        kill(pid, SIGKILL);
        Reap(pid, std::chrono::seconds(3));
    }
}

// With WNOHANG, waitpid gives 0 only while the child still runs. If the child has ended, this call
// reaps it and returns false.
bool Running(pid_t pid) {
    return waitpid(pid, nullptr, WNOHANG) == 0;
}

double CpuMs(pid_t pid) {
    // The process's CPU clock: nanoseconds, every thread's time, the ended ones too
    // (utime and stime in /proc/PID/stat come in 10 ms ticks).
    clockid_t clock = 0;
    // clock_getcpuclockid returns the error number instead of setting errno.
    if (const int error = clock_getcpuclockid(pid, &clock); error != 0) {
        throw std::runtime_error("no CPU clock for process " + std::to_string(pid) + ": " +
                                 std::strerror(error));
    }
    timespec t{};
    if (clock_gettime(clock, &t) != 0) {
        throw std::runtime_error("reading the CPU clock of process " + std::to_string(pid) + ": " +
                                 std::strerror(errno));
    }
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

namespace {
// The kibibytes on the line of /proc/PID/FILE that starts with key ("VmHWM:").
long KiBField(pid_t pid, const char* file, const std::string& key) {
    std::istringstream lines(Slurp("/proc/" + std::to_string(pid) + "/" + file));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key, 0) == 0) {
            // stol skips the spaces after the key and stops at the unit, so "VmHWM:    51234 kB"
            // gives 51234.
            return std::stol(line.substr(key.size()));
        }
    }
    throw std::runtime_error("no " + key + " in " + file + " of process " + std::to_string(pid));
}
}  // namespace

long PeakRssKiB(pid_t pid) {
    return KiBField(pid, "status", "VmHWM:");
}

long ProportionalKiB(pid_t pid) {
    return KiBField(pid, "smaps_rollup", "Pss:");
}

}  // namespace kelvoria::bench

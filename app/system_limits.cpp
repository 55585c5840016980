/*
 * Checks before the first window that the system will start the threads the panel needs at once
 * and, through the system's SetAsideForBox, keep descriptors for a message box; the first
 * shortfall becomes the one-line reason.
 */
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "system_limits.h"

namespace kelvoria::system_limits {

int ThreadsNeeded() {
    // For example, 8 processors give 12 threads.
    return QThread::idealThreadCount() + 4;
}

namespace {

// Starts count threads that all live until the last has started, then ends
// them: true when the system gave every one.
bool ThreadsAvailable(int count, std::string& why) {
    std::mutex mutex;
    std::condition_variable all_started;
    bool go = false;
    std::vector<std::thread> threads;
    try {
        for (int i = 0; i < count; ++i) {
            threads.emplace_back([&] {
                std::unique_lock lock(mutex);
                all_started.wait(lock, [&] { return go; });
            });
        }
    } catch (const std::system_error& error) {
        // threads.size() counts those started before the failure; they are still released and
        // joined below.
        why = "only " + std::to_string(threads.size()) + " of the " + std::to_string(count) +
              " threads it needs could be started: " + error.code().message() + " (see ulimit -u)";
    }
    {
        // go is set in every case, so the threads that did start leave their wait and can be
        // joined even after a failure.
        const std::lock_guard lock(mutex);
        go = true;
    }
    all_started.notify_all();
    for (std::thread& thread : threads) {
        thread.join();
    }
    return why.empty();
}

}  // namespace

std::optional<std::string> Check() {
    std::string why;
    // Short-circuit: descriptors are set aside only when every thread could be started, and why
    // holds the first shortfall.
    if (!ThreadsAvailable(ThreadsNeeded(), why) || !SetAsideForBox(why)) {
        return why;
    }
    return std::nullopt;
}

}  // namespace kelvoria::system_limits

#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

#include "clock.h"

namespace kelvoria::bench {

// Watches the X server for a program's windows coming on screen. "On screen"
// means viewable: mapped, with its window manager frame mapped too. Whether
// the program has painted into it yet is a separate question, answered by the
// server's DAMAGE extension: the first drawing into a window the watch saw
// created (its windows are created with no background, so only the program
// draws there).
class WindowWatch {
public:
    WindowWatch();  // on $DISPLAY
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    struct Seen {
        unsigned long window;
        Clock::time_point at;
    };
    // The first viewable window of process pid, titled title unless title is
    // empty. The time is when the map that made it viewable reached us.
    std::optional<Seen> WaitFor(pid_t pid, const std::string& title, Clock::time_point deadline);

    // When the program first drew into window, a window seen by WaitFor.
    std::optional<Clock::time_point> WaitForPaint(unsigned long window, Clock::time_point deadline);

    // How often a window was caught by the slow fallback sweep rather than by
    // its map event (each such time is late by up to kSweep).
    int SweepCatches() const { return sweep_catches_; }
    static constexpr std::chrono::milliseconds kSweep{100};

private:
    bool Matches(unsigned long window, pid_t pid, const std::string& title);
    std::optional<unsigned long> Search(unsigned long top, pid_t pid, const std::string& title,
                                        int depth);
    std::string Property(unsigned long window, unsigned long atom);
    // Reads what the server has sent; a map of a window that matches is returned.
    std::optional<unsigned long> Read(pid_t pid, const std::string& title, Clock::time_point woke);
    void Sleep(Clock::time_point until);

    struct Handles;
    Handles* x_;
    int sweep_catches_ = 0;
    std::map<unsigned long, Clock::time_point> first_drawn_;
};

}  // namespace kelvoria::bench

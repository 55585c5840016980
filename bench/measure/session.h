#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pty_line.h"
#include "window_watch.h"
#include "xdotool_pipe.h"

namespace kelvoria::bench {

// A program under measurement and where to click it.
struct Target {
    std::string name, path;
    bool splash = false;     // a splash comes first and a press on it brings the main window
    std::string main_title;  // empty: the first window is the main one
    int click_x = 0, click_y = 0;
    std::vector<std::uint8_t> bytes;  // what successive clicks send, repeating
};

struct Measured {
    std::vector<double> first_window_ms, first_paint_ms, dismiss_ms, click_ms;
    int dismiss_retries = 0, paints_unseen = 0;
    int bytes_at_start = 0, bytes_on_press = 0, click_timeouts = 0, wrong_bytes = 0;
    std::vector<double> startup_cpu_ms;    // spawn to settled, every run
    std::vector<double> settled_peak_mib;  // VmHWM once settled, every run
    double idle_cpu_ms = -1, idle_wall_ms = -1;
    long peak_rss_kib = -1;  // VmHWM after the clicks of the last run
};

struct Tools {
    WindowWatch& watch;
    XdotoolPipe& xdotool;
    std::string log;  // the programs' output goes here
};

// Time for the splash to paint and take input, as a reader would before
// clicking: the start-up sound plays this long before the click stops it.
inline constexpr std::chrono::milliseconds kSplashSettle{500};

// Clicks hold the button down this long; the byte leaves on release.
inline constexpr std::chrono::milliseconds kPressHold{20};

// One start of a program on a fresh line, up to its main window on screen.
class Session {
public:
    Session(const Target& target, Tools tools, Measured& into);
    ~Session();  // stops the program
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Settle();  // waits for the program to settle, then reads its CPU time and peak memory
    void IdleCpu(std::chrono::seconds length);
    void Clicks(int warm_up, int counted);
    void PeakRss();

private:
    const Target& target_;
    Tools tools_;
    Measured& m_;
    PtyLine line_;
    pid_t pid_ = -1;
    unsigned long window_ = 0;
};

}  // namespace kelvoria::bench

#pragma once

#include <chrono>
#include <string>

namespace kelvoria::bench {

// What the panel's sound player process costs on its own: started as the
// panel starts it (the file on descriptor 3, a stop line on standard input),
// left to play for as long as the benchmark's splash is shown, then stopped
// as the splash's dismissal stops it, and reaped with its resource usage.
struct PlayerCost {
    double cpu_ms = 0;       // user and system, every thread
    double peak_mib = 0;     // peak resident set (VmHWM) while it plays
    double pss_mib = 0;      // its proportional share of that (Pss), shared pages split
    double lifetime_ms = 0;  // start to reaped
};

PlayerCost MeasurePlayer(const std::string& player, const std::string& sound_file,
                         std::chrono::milliseconds playing, const std::string& output);

}  // namespace kelvoria::bench

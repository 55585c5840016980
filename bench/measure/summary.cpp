/*
 * Turns the raw Findings of a driver run into the Report's rows, notes and samples. Start-up rows
 * take medians over every run's vectors. Idle CPU and peak memory after the clicks are single
 * values from the last run. Rows for the sound player are added only when it was measured. A
 * warning note is written only for a program whose problem counters are not all zero, and the
 * sample vectors are copied into the report under each program's name.
 */
#include "summary.h"

#include <cstdio>

namespace kelvoria::bench {

namespace {
// snprintf writes into 512 characters, and any longer text is cut off there.
std::string Text(const char* format, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// An empty vector becomes a missing value, shown as n/a in the table and null in the JSON.
std::optional<double> MedianOrNone(const std::vector<double>& v) {
    return v.empty() ? std::nullopt : Median(v);
}

double PercentOfCore(const Measured& m) {
    // CPU milliseconds over wall milliseconds: 150 ms of CPU in 10000 ms gives 1.5, that is 1.5%
    // of one core.
    return m.idle_cpu_ms * 100 / m.idle_wall_ms;
}

void Warn(const char* who, const Measured& m, std::vector<std::string>& notes) {
    // Adds one note per program, and only when at least one counter is non-zero.
    if (m.dismiss_retries || m.bytes_at_start || m.bytes_on_press || m.click_timeouts ||
        m.wrong_bytes || m.paints_unseen) {
        notes.push_back(
            Text("WARNING %s: %d splash presses missed, %d bytes at start, %d bytes "
                 "on press, %d clicks without a byte, %d wrong bytes, %d first paints not seen",
                 who, m.dismiss_retries, m.bytes_at_start, m.bytes_on_press, m.click_timeouts,
                 m.wrong_bytes, m.paints_unseen));
    }
}
}  // namespace

void Summarise(const Findings& f, Report& report) {
    const Measured& p = f.panel;
    const Measured& b = f.baseline;
    // Rows with no fourth value keep Row's default of one decimal. The splash row has no baseline
    // value, since the baseline has no splash.
    report.rows = {
        {Text("start to first window, ms (median of %d)", f.runs), Median(p.first_window_ms),
         Median(b.first_window_ms)},
        {Text("start to first paint, ms (median of %d)", f.runs), MedianOrNone(p.first_paint_ms),
         MedianOrNone(b.first_paint_ms)},
        {Text("splash press to main window, ms (median of %d)", f.runs), MedianOrNone(p.dismiss_ms),
         std::nullopt},
        {Text("CPU from start to settled main window, ms (median of %d)", f.runs),
         Median(p.startup_cpu_ms), Median(b.startup_cpu_ms), 1},
        {Text("click to byte, ms, median of %d", f.clicks), Median(p.click_ms), Median(b.click_ms),
         2},
        {Text("click to byte, ms, 99th percentile of %d", f.clicks), Quantile(p.click_ms, 0.99),
         Quantile(b.click_ms, 0.99), 2},
        {Text("idle CPU over %d s, %% of one core", f.idle_seconds), PercentOfCore(p),
         PercentOfCore(b), 2},
        {Text("idle CPU over %d s, ms", f.idle_seconds), p.idle_cpu_ms, b.idle_cpu_ms, 0},
        {Text("peak resident memory (VmHWM) once settled, MiB (median of %d)", f.runs),
         Median(p.settled_peak_mib), Median(b.settled_peak_mib), 2},
        {"peak resident memory (VmHWM) after the clicks, MiB", p.peak_rss_kib / 1024.0,
         b.peak_rss_kib / 1024.0, 2},
        {Text("busy-wait loop, ns per pass (median of %d)", f.loop_repeats),
         Median(f.panel_loop_ns), Median(f.plain_loop_ns), 2},
    };
    if (!f.player_cpu_ms.empty()) {
        // Used twice: for the player's own row, and added to the panel's start-up CPU median in
        // the combined row.
        const double player_cpu = *Median(f.player_cpu_ms);
        report.rows.push_back({Text("sound player process alone, CPU, ms (median of %d)",
                                    int(f.player_cpu_ms.size())),
                               player_cpu, std::nullopt, 1});
        report.rows.push_back({Text("sound player process alone, peak resident memory, MiB "
                                    "(median of %d)",
                                    int(f.player_peak_mib.size())),
                               Median(f.player_peak_mib), std::nullopt, 2});
        report.rows.push_back({Text("sound player process alone, its share of resident memory "
                                    "(Pss), MiB (median of %d)",
                                    int(f.player_pss_mib.size())),
                               Median(f.player_pss_mib), std::nullopt, 2});
        // The panel's start-up CPU plus the player's, against the baseline's start-up CPU alone:
        // 400 ms and 30 ms give 430 ms.
        report.rows.push_back({"CPU from start to settled main window with the sound player, ms",
                               *Median(p.startup_cpu_ms) + player_cpu, Median(b.startup_cpu_ms),
                               1});
    }
    report.notes = {
        Text("click to byte runs from writing 'mouseup 1' to the long-running xdotool until the "
             "byte is read from the pty master; the button went down %d ms before, and %d "
             "warm-up clicks are left out",
             int(kPressHold.count()), f.warm_up_clicks),
        Text("xdotool's own share: a command round trip through its pipe takes %.2f ms median, "
             "%.2f ms at the 99th percentile (not subtracted above); starting an xdotool process "
             "per click would add %.1f ms median",
             Median(f.pipe_ms).value_or(0), Quantile(f.pipe_ms, 0.99).value_or(0),
             Median(f.spawn_ms).value_or(0)),
        "a window counts as on screen when the X server maps it viewable (painting not "
        "included); its first paint is the program's first drawing into it, as the server's "
        "DAMAGE extension reports it; the baseline has no splash, so its hand-over is n/a",
        "start-up figures come from every run, the rest from the last run of each program; the "
        "two programs take turns",
        "busy-wait: the panel's BusyWait on a PanelState (it checks each sum) against the same "
        "two stored additions a pass on a plain volatile double",
        "CPU is the process's CPU clock (every thread, nanoseconds), read 1 s after the main "
        "window came up; idle starts there; peak memory is VmHWM, read there in every run and "
        "after the clicks in the last",
    };
    // Warnings follow the fixed notes, panel first, then the sweep warning if there is one.
    Warn("panel", p, report.notes);
    Warn("baseline", b, report.notes);
    if (f.sweep_catches) {
        report.notes.push_back(
            Text("WARNING: %d windows were seen only by the %d ms sweep, so "
                 "their times are late by up to that much",
                 f.sweep_catches, int(WindowWatch::kSweep.count())));
    }

    for (const auto& [who, m] : {std::pair{"panel", &p}, std::pair{"baseline", &b}}) {
        // This assignment replaces the program's whole inner map, so the busy-wait entries below
        // must come after the loop or they would be wiped.
        report.samples[who] = {{"first_window_ms", m->first_window_ms},
                               {"first_paint_ms", m->first_paint_ms},
                               {"startup_cpu_ms", m->startup_cpu_ms},
                               {"settled_peak_mib", m->settled_peak_mib},
                               {"click_ms", m->click_ms}};
        // Only a program with recorded splash dismissals gets this key, so no empty splash list is
        // written for the other.
        if (!m->dismiss_ms.empty()) {
            report.samples[who]["splash_to_main_ms"] = m->dismiss_ms;
        }
    }
    // The sound player's samples appear under their own name only when it was measured.
    if (!f.player_cpu_ms.empty()) {
        report.samples["sound_player"] = {{"cpu_ms", f.player_cpu_ms},
                                          {"peak_mib", f.player_peak_mib},
                                          {"pss_mib", f.player_pss_mib}};
    }
    report.samples["panel"]["busy_wait_ns"] = f.panel_loop_ns;
    report.samples["baseline"]["busy_wait_ns"] = f.plain_loop_ns;
    report.samples["xdotool"] = {{"pipe_round_trip_ms", f.pipe_ms}, {"spawn_ms", f.spawn_ms}};
}

}  // namespace kelvoria::bench

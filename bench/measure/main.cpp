// Measures the panel against a bare Qt program on this machine, in one run:
// start-up, the splash handing over, click to byte on the line, idle CPU,
// peak memory and the busy-wait loop. Needs an X display with a window
// manager (scripts/bench.sh provides both).
//
//   kelvoria-measure [--panel PATH] [--baseline PATH] [--json PATH] [--runs N]
//                    [--clicks N] [--idle-seconds N] [--log PATH]
//                    [--sound-player PATH --sound-file PATH]
//
// With a sound player and file, the player's own cost is measured too, on its
// own: the panel starts it as a process of its own while the splash is shown.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "baseline_layout.h"
#include "busy_loops.h"
#include "command_codes.h"
#include "form1_layout.h"
#include "player_cost.h"
#include "process.h"
#include "report.h"
#include "session.h"
#include "summary.h"

using namespace kelvoria;
using namespace kelvoria::bench;

namespace {

// The paths are relative to the working directory; a count is replaced only by a value of at least
// 1.
struct Options {
    std::string panel = "build/app/kelvoria-shutter-display";
    std::string baseline = "build/bench/baseline/kelvoria-baseline";
    std::string json = "build/bench/results.json";
    std::string log = "build/bench/measure.log";
    int runs = 5;
    int clicks = 200;
    int idle_seconds = 10;
    std::string sound_player, sound_file;  // both or neither
};

constexpr int kWarmUpClicks = 5;
// How often the xdotool pipe's round trip and the start of a separate xdotool process are timed,
// reported beside the targets' figures.
constexpr int kXdotoolSamples = 50;
constexpr int kSpawnSamples = 20;
constexpr int kLoopRepeats = 7;
constexpr double kLoopLimit = 15'000'000;  // 7.5 million passes

// Status 2 marks a usage error, apart from status 1 for a measurement that threw.
[[noreturn]] void Usage() {
    std::fprintf(stderr,
                 "usage: kelvoria-measure [--panel PATH] [--baseline PATH] [--json PATH] "
                 "[--runs N] [--clicks N] [--idle-seconds N] [--log PATH] "
                 "[--sound-player PATH --sound-file PATH]\n");
    std::exit(2);
}

Options Parse(int argc, char* argv[]) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value: an option that is last on the line, with nothing after it,
        // is a usage error.
        if (i + 1 >= argc) {
            Usage();
        }
        const std::string value = argv[++i];
        if (arg == "--panel") {
            o.panel = value;
        } else if (arg == "--baseline") {
            o.baseline = value;
        } else if (arg == "--json") {
            o.json = value;
        } else if (arg == "--log") {
            o.log = value;
        } else if (arg == "--sound-player") {
            o.sound_player = value;
        } else if (arg == "--sound-file") {
            o.sound_file = value;
        } else if (arg == "--runs" || arg == "--clicks" || arg == "--idle-seconds") {
            // atoi gives 0 for text that is not a number, so such a value fails the n < 1 check:
            // --runs abc prints the usage.
            const int n = std::atoi(value.c_str());
            if (n < 1) {
                Usage();
            }
            (arg == "--runs" ? o.runs : arg == "--clicks" ? o.clicks : o.idle_seconds) = n;
        } else {
            Usage();
        }
    }
    // A sound player without a file, or a file without a player, is refused.
    if (o.sound_player.empty() != o.sound_file.empty()) {
        Usage();
    }
    return o;
}

// SHUTTER1's centre in the main window's client area.
Target PanelTarget(const Options& o) {
    const auto& b = *std::find_if(layout::kButtons.begin(), layout::kButtons.end(),
                                  [](const auto& p) { return p.control == ShutterControl(1); });
    Target t;
    t.name = "panel";
    t.path = o.panel;
    // Only the panel shows a splash before its main window, which carries the title kCaption.
    t.splash = true;
    t.main_title = layout::kCaption;
    // Px is applied before halving, so the click lands on the centre in pixels: a left of 10 and a
    // width of 40, after Px, give x 30.
    t.click_x = layout::Px(b.left) + layout::Px(b.width) / 2;
    t.click_y = layout::Px(b.top) + layout::Px(b.height) / 2;
    // The bytes expected on the line for one click: shutter 1's open code and its close code.
    t.bytes = {OpenCode(kStandardCommandBase, 1), CloseCode(kStandardCommandBase, 1)};
    return t;
}

Target BaselineTarget(const Options& o) {
    Target t;
    t.name = "baseline";
    t.path = o.baseline;
    t.click_x = baseline::kClickX;
    t.click_y = baseline::kClickY;
    t.bytes = {std::uint8_t(baseline::kByte)};
    return t;
}

// Calls measure n times in a row and keeps each result in order.
std::vector<double> Samples(int n, const auto& measure) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(measure());
    }
    return out;
}

}  // namespace

// Any exception, from the first measurement to writing the report, ends the run with one line and
// status 1; usage errors exit earlier through Usage.
int main(int argc, char* argv[]) try {
    const Options o = Parse(argc, argv);
    Report report;
    report.machine = DescribeMachine();
    report.qt_version = KELVORIA_QT_VERSION;
    report.load_before = LoadAverage();
    report.settings = {{"runs", o.runs},
                       {"clicks", o.clicks},
                       {"warm_up_clicks", kWarmUpClicks},
                       {"press_hold_ms", double(kPressHold.count())},
                       {"idle_seconds", o.idle_seconds},
                       {"busy_wait_limit", kLoopLimit}};

    WindowWatch watch;
    XdotoolPipe xdotool;
    const Tools tools{watch, xdotool, o.log};

    // Both costs of the tools themselves are sampled once, before any target is started.
    const auto pipe_ms = Samples(kXdotoolSamples, [&] { return Ms(xdotool.RoundTrip()); });
    const auto spawn_ms = Samples(kSpawnSamples, [] {
        const auto start = Clock::now();
        SpawnSpec noop;
        noop.argv = {"xdotool", "getmouselocation"};
        // Each sample times a whole xdotool process, from its start until Run returns.
        Run(noop);
        return Ms(Clock::now() - start);
    });

    Findings f;
    f.runs = o.runs;
    f.clicks = o.clicks;
    f.warm_up_clicks = kWarmUpClicks;
    f.idle_seconds = o.idle_seconds;
    f.loop_repeats = kLoopRepeats;
    f.pipe_ms = pipe_ms;
    f.spawn_ms = spawn_ms;

    // targets[t] and into[t] pair by index: the panel's figures go to f.panel, the baseline's to
    // f.baseline.
    const Target targets[] = {PanelTarget(o), BaselineTarget(o)};
    Measured* into[] = {&f.panel, &f.baseline};
    // Taking turns spreads the other load on the machine over both alike.
    for (int run = 0; run < o.runs; ++run) {
        for (int t = 0; t < 2; ++t) {
            std::fprintf(stderr, "run %d/%d: %s\n", run + 1, o.runs, targets[t].name.c_str());
            Session session(targets[t], tools, *into[t]);
            session.Settle();
            // Settle is measured on every run; idle CPU, the clicks and peak memory only on the
            // last, so with --runs 5 runs 1 to 4 record settling alone.
            if (run + 1 == o.runs) {
                session.IdleCpu(std::chrono::seconds(o.idle_seconds));
                session.Clicks(kWarmUpClicks, o.clicks);
                session.PeakRss();
            }
        }
    }
    // The player is measured alone, outside any session, once per run, given kSplashSettle.
    if (!o.sound_player.empty()) {
        for (int run = 0; run < o.runs; ++run) {
            std::fprintf(stderr, "run %d/%d: the sound player alone\n", run + 1, o.runs);
            const PlayerCost cost =
                MeasurePlayer(o.sound_player, o.sound_file, kSplashSettle, o.log);
            f.player_cpu_ms.push_back(cost.cpu_ms);
            f.player_peak_mib.push_back(cost.peak_mib);
            f.player_pss_mib.push_back(cost.pss_mib);
        }
    }
    // The two loops alternate within each repeat, both counting up to kLoopLimit.
    for (int i = 0; i < kLoopRepeats; ++i) {
        f.panel_loop_ns.push_back(PanelBusyWaitNs(kLoopLimit));
        f.plain_loop_ns.push_back(PlainLoopNs(kLoopLimit));
    }
    f.sweep_catches = watch.SweepCatches();
    // Read once everything is measured; load_before was read before the first sample.
    report.load_after = LoadAverage();

    Summarise(f, report);
    PrintTable(report, stdout);
    // The table goes to standard output first, then the JSON file is written at o.json.
    WriteJson(report, o.json);
    std::printf("\nwritten to %s\n", o.json.c_str());
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "kelvoria-measure: %s\n", e.what());
    return 1;
}

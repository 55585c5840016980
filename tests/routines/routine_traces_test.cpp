/*
 * Plays each of the three routines on a ScriptedHost and checks with Plays that the host's log
 * follows a Trace expanded from readable rows, where each wait token such as S, E or U takes its
 * value from a table of limits. A click made during a run is written in braces after the act it
 * follows, naming the control clicked and the acts it should produce. CountRows maps a span of
 * trace rows to log lines through Trace::LinesOf and sums them with Count, so totals can cover one
 * cycle and leave out the start row and anything after it. Each test builds a fresh host and calls
 * Load before playing.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "scripted_host.h"
#include "trace.h"

// Every act of a run, in order, against traces written from the routines'
// descriptions row by row (not from the project's tables), and the totals the
// descriptions give per cycle.
namespace kelvoria::testing {
namespace {

// S and S/2 are what "wait S" and "wait S/2" expand to, S/2 being half of S (7500000 / 2 =
// 3750000). The early-stop cases reuse these limits for every routine, since none of their strings
// waits on anything but S.
const Limits kRoutine1Limits = {{"S", 7500000}, {"S/2", 3750000}};

// One cycle of routine 1: the cycle head, then steps 1 to 20.
const std::vector<std::string> kRoutine1Cycle = {
    "test, mark, yield",
    "open 1, yield, test",
    "wait S, close 1, open 2, yield, test",
    "wait S, close 2, yield, open 3, yield, test",
    "wait S, close 3, yield, open 4, yield, test",
    "wait S, close 4, yield, open 5, yield, test",
    "wait S, close 5, yield, open 6, yield, test",
    "wait S, close 6, yield, test",
    "wait S, open 1, open 2, open 3, open 4, open 5, open 6, yield, test",
    "wait S, close 1, close 2, close 3, close 4, close 5, close 6, yield, test",
    "wait S/2, open 6, yield, test",
    "wait S, close 6, yield, test",
    "open 5, yield, test",
    "wait S, close 5, open 4, yield, test",
    "wait S, close 4, open 3, yield, test",
    "wait S, close 3, open 2, yield, test",
    "wait S, close 2, open 1, yield, test",
    "wait S, close 1, open 4, open 5, open 6, yield, test",
    "wait S, close 4, close 5, close 6, open 1, open 2, open 3, yield, test",
    "wait S, close 1, close 2, close 3, yield, test",
    "wait S, yield",
};

// Routine 2's pass after its start, E being the scaled exposure.
const std::vector<std::string> kRoutine2Pass = {
    "mark",
    "open 1, yield, test",
    "wait E, close 1, open 2, yield, test",
    "wait E, close 2, open 3, yield, test",
    "wait E, close 3, open 4, yield, test",
    "wait E, close 4, open 5, yield, test",
    "wait E, close 5, open 6, yield, test",
    "wait E, close 6, yield, test",
    "wait E/2, open 1, open 2, open 3, open 4, open 5, open 6, yield, test",
    "wait E, close 1, close 2, close 3, close 4, close 5, close 6, yield, test",
    "wait E/2, open 6, yield, test",
    "wait E, close 6, open 5, yield, test",
    "wait E, close 5, open 4, yield, test",
    "wait E, close 4, open 3, yield, test",
    "wait E, close 3, open 2, yield, test",
    "wait E, close 2, open 1, yield, test",
    "wait E, close 1, open 4, open 5, open 6, yield, test",
    "wait E, close 4, close 5, close 6, open 1, open 2, open 3, yield, test",
    "wait E, close 1, close 2, close 3",
    "endcode",
};

// One cycle of routine 3: the cycle head, then steps 1 to 58.
const std::vector<std::string> kRoutine3Cycle = {
    "test, mark, yield",
    "open 1, yield, test",
    "wait U, open 4, yield, test",
    "wait U, open 2, yield, test",
    "wait U, open 5, yield, test",
    "wait U, open 3, yield, test",
    "wait U, open 6, yield, test",
    "wait U, close 1, yield, test",
    "wait U, close 4, yield, test",
    "wait U, close 2, yield, test",
    "wait U, close 5, yield, test",
    "wait U, close 3, yield, test",
    "wait U, close 6, yield, test",
    "wait U, open 1, yield, test",
    "wait U, open 6, yield, test",
    "wait U, open 2, yield, test",
    "wait U, open 5, yield, test",
    "wait U, open 3, yield, test",
    "wait U, open 4, yield, test",
    "wait U, close 3, yield, test",
    "wait U, close 4, yield, test",
    "wait U, yield, close 2, yield, test",
    "wait U, close 5, yield, test",
    "wait U, close 1, yield, test",
    "wait U, close 6, yield, test",
    "wait U, open 3, open 4, yield, test",
    "wait U, close 3, close 4, open 1, open 6, yield, test",
    "wait U, close 1, close 6, open 2, open 5, yield, test",
    "wait U, close 2, close 5, open 3, open 4, yield, test",
    "wait U, close 3, close 4, open 1, open 6, yield, test",
    "wait U, close 1, close 6, open 2, open 5, yield, test",
    "wait U, close 2, close 5, open 1, open 2, open 3, yield, test",
    "wait U, close 1, close 2, close 3, open 4, open 5, open 6, yield, test",
    "wait U, close 4, close 5, close 6, yield, test",
    "wait U, open 1, open 2, open 3, open 4, open 5, open 6, yield, test",
    "wait U, close 3, close 4, yield, test",
    "wait U, close 2, close 5, yield, test",
    "wait U, close 1, close 6, yield, test",
    "wait U, open 3, open 4, yield, test",
    "wait U, open 2, open 5, yield, test",
    "wait U, open 1, open 6, yield, test",
    "wait U, close 1, close 2, close 3, close 4, close 5, close 6, yield, test",
    "wait U, open 1, yield, test",
    "wait U, close 1, open 2, yield, test",
    "wait U, close 2, open 3, yield, test",
    "wait U, close 3, open 4, yield, test",
    "wait U, close 4, open 5, yield, test",
    "wait U, close 5, open 6, yield, test",
    "wait U, close 6, yield, test",
    "wait U, open 1, open 2, open 3, open 4, open 5, open 6, yield, test",
    "wait U, close 1, close 2, close 3, close 4, close 5, close 6, yield, test",
    "wait U, open 6, yield, test",
    "wait U, close 6, open 5, yield, test",
    "wait U, close 5, open 4, yield, test",
    "wait U, close 4, open 3, yield, test",
    "wait U, close 3, open 2, yield, test",
    "wait U, close 2, open 1, wait U, close 1, open 4, open 5, open 6, yield, test",
    "wait U, close 4, close 5, close 6, open 1, open 2, open 3, yield, test",
    "wait U, close 1, close 2, close 3, yield, test",
};

// Concatenates the row lists in argument order, so a row's index in the result is what CountRows
// takes; for example, Join({start, cycle, {"test"}}) puts the cycle at rows 1 to cycle.size().
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> rows;
    for (const auto& part : parts) {
        rows.insert(rows.end(), part.begin(), part.end());
    }
    return rows;
}

// Totals over the lines that rows [first, last) of the trace played as.
Totals CountRows(const ScriptedHost& host, std::size_t start, const Trace& trace, std::size_t first,
                 std::size_t last) {
    // LinesOf gives the lines that rows [first, last) played as, counted from the run's first
    // line; adding start skips the lines already in the log before the click.
    const auto [begin, end] = trace.LinesOf(first, last);
    return Count(host, start + begin, start + end);
}

TEST(Routine1Trace, OneCycleThenAStopInStep20sYieldReturnsSilentlyAtTheCycleHead) {
    std::vector<std::string> cycle = kRoutine1Cycle;
    // The click goes into step 20's closing yield, so the trailing "test" row is the next cycle's
    // head test, and the trace ends there with no mark after it.
    cycle.back() += " {ROUTINE1: off 10, off 11, off 7}";
    const Trace trace = Expand(Join({{"off 10, off 11, on 7"}, cycle, {"test"}}), kRoutine1Limits);

    ScriptedHost host;
    host.Load();
    // Taken after Load, so that the lines logged while loading fall outside every count.
    const std::size_t start = host.log.size();
    EXPECT_TRUE(Plays(host, Control::ROUTINE1, trace));

    // Rows 1 to 21 inclusive: the cycle alone, without the start row or the trailing test.
    const Totals t = CountRows(host, start, trace, 1, 1 + cycle.size());
    EXPECT_EQ(t.waits, 18);
    // Half the sum of the waits' values, as in every test here: 17 waits of S and one of S/2 sum
    // to 131250000, and half of that is 65625000.
    EXPECT_EQ(t.passes, 65625000);
    // 25 is the number of yield acts written in the cycle rows: two in each of steps 3 to 6, and
    // one in every other row.
    EXPECT_EQ(t.yields - t.shutter3_toggles, 25);
    EXPECT_EQ(t.tests, 20);  // 19 step tests and the head's
    // 48 opens and closes across steps 1 to 19; step 20 toggles nothing.
    EXPECT_EQ(t.toggles, 48);
    EXPECT_EQ(host.panel().runner().ActiveRuns(), 0);
}

// One exposure case: item is passed to Select, e and half_e are what E and E/2 expand to, and
// passes is the expected pass total.
struct Exposure {
    const char* name;
    int item;  // -1: nothing selected
    double e, half_e, passes;
};
void PrintTo(const Exposure& c, std::ostream* os) {
    *os << c.name;
}

class Routine2Trace : public ::testing::TestWithParam<Exposure> {};

TEST_P(Routine2Trace, OnePassScaledByTheExposureEndsWithItsEndCodeAndIndicatorOn) {
    const Exposure x = GetParam();
    // No click is written into this trace, so the pass is played to its end code on its own.
    const Trace trace =
        Expand(Join({{"off 10, off 11, on 8"}, kRoutine2Pass}), {{"E", x.e}, {"E/2", x.half_e}});

    ScriptedHost host;
    host.Load();
    host.Select(x.item);
    const std::size_t start = host.log.size();
    EXPECT_TRUE(Plays(host, Control::ROUTINE2, trace));

    // All rows, the start row included; that row has no wait, yield or test of its own.
    const Totals t = CountRows(host, start, trace, 0, trace.rows.size());
    // 15 waits of E and 2 of E/2; the passes are again half their sum, for example 16 × 7500000 /
    // 2 = 60000000 with nothing selected.
    EXPECT_EQ(t.waits, 17);
    EXPECT_EQ(t.passes, x.passes);
    EXPECT_EQ(t.yields - t.shutter3_toggles, 17);
    EXPECT_EQ(t.tests, 17);
    EXPECT_EQ(t.toggles, 48);
    EXPECT_EQ(host.state().Routine2Running, kFalse);
    EXPECT_EQ(host.state().ShutterClosed, (std::array<Boolean, 6>{-1, -1, -1, -1, -1, -1}));
}

// item_2_5 has e = 7500000 × 2.5 = 18750000, so its passes are 16 × 18750000 / 2 = 150000000. The
// name lambda turns each case's name into the test's suffix, so the names must stay unique.
INSTANTIATE_TEST_SUITE_P(Factors, Routine2Trace,
                         ::testing::Values(Exposure{"nothing_selected", -1, 7500000, 3750000,
                                                    60000000},
                                           Exposure{"item_2_5", 1, 18750000, 9375000, 150000000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Routine3Trace, OneCycleThenTheNextUpToAStopInStep21sExtraYield) {
    // The stopping click forces the flags, so step 21's toggle opens shutter 2
    // before the test; the stop path then paints it black, flag left False.
    const std::vector<std::string> next(kRoutine3Cycle.begin(), kRoutine3Cycle.begin() + 21);
    // next is the head and steps 1 to 20 of a second cycle. The last row stands in for step 21,
    // with the click in its first yield and the step's toggle written as the open it plays as.
    const Trace trace = Expand(
        Join({{"off 10, off 11, on 9"},
              kRoutine3Cycle,
              next,
              {"wait U, yield {ROUTINE3: off 10, off 11, off 9}, open 2, yield, test, stop"}}),
        {{"U", 1875000}});

    ScriptedHost host;
    host.Load();
    const std::size_t start = host.log.size();
    EXPECT_TRUE(Plays(host, Control::ROUTINE3, trace));
    EXPECT_EQ(host.state().Closed(2), kFalse);

    // The first cycle only: 59 rows, the head plus 58 steps.
    const Totals t = CountRows(host, start, trace, 1, 1 + kRoutine3Cycle.size());
    // 57 step rows wait once and the row holding "close 2, open 1, wait U, close 1" waits twice,
    // giving 58; the passes are 58 × 1875000 / 2 = 54375000.
    EXPECT_EQ(t.waits, 58);
    EXPECT_EQ(t.passes, 54375000);
    // 60 yields: one in each of the 59 rows, plus the second yield in step 21's row.
    EXPECT_EQ(t.yields - t.shutter3_toggles, 60);
    EXPECT_EQ(t.tests, 59);  // 58 step tests and the head's
    EXPECT_EQ(t.toggles, 132);
}

// Stops handled at early yields: the stopping click paints Shape10 then
// Shape11 white and the routine's own circle white (routine 2 also sends its
// end code); toggles left in the step run on the forced flags before the test.
struct EarlyStop {
    const char* name;
    // The control clicked to start the run, which in every case here is also the control named in
    // the trace's braces.
    Control button;
    // A single row, expanded on its own with kRoutine1Limits.
    std::string trace;
    std::vector<int> flags_open;  // shutters whose flag is False afterwards
};
void PrintTo(const EarlyStop& c, std::ostream* os) {
    *os << c.name;
}

class EarlyStopTrace : public ::testing::TestWithParam<EarlyStop> {};

// Each case plays on its own fresh host, so flags left by one case cannot reach another.
TEST_P(EarlyStopTrace, StopClickThenStopPath) {
    const EarlyStop c = GetParam();
    ScriptedHost host;
    host.Load();
    EXPECT_TRUE(Plays(host, c.button, Expand({c.trace}, kRoutine1Limits)));
    EXPECT_EQ(FlagsOpen(host), c.flags_open);
}

// Where a toggle follows the click, the shutter it opens is the one listed. Routine 2's click
// comes after its open, and that case lists nothing.
INSTANTIATE_TEST_SUITE_P(
    Routines, EarlyStopTrace,
    ::testing::Values(
        EarlyStop{"routine1_after_cycle_mark",
                  Control::ROUTINE1,
                  "off 10, off 11, on 7, test, mark, yield {ROUTINE1: off 10, off 11, off 7}, "
                  "open 1, yield, test, stop",
                  {1}},
        EarlyStop{"routine1_between_close_and_open_of_step_3",
                  Control::ROUTINE1,
                  "off 10, off 11, on 7, test, mark, yield, open 1, yield, test, "
                  "wait S, close 1, open 2, yield, test, "
                  "wait S, close 2, yield {ROUTINE1: off 10, off 11, off 7}, open 3, yield, test, "
                  "stop",
                  {3}},
        EarlyStop{"routine2_in_step_1",
                  Control::ROUTINE2,
                  "off 10, off 11, on 8, mark, open 1, "
                  "yield {ROUTINE2: off 10, off 11, off 8, endcode}, test, stop",
                  {}},
        EarlyStop{"routine3_after_cycle_mark",
                  Control::ROUTINE3,
                  "off 10, off 11, on 9, test, mark, yield {ROUTINE3: off 10, off 11, off 9}, "
                  "open 1, yield, test, stop",
                  {1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvoria::testing

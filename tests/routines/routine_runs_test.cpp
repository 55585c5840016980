/*
 * Runs routines through a scripted host whose hooks fire after a given number of bytes has been
 * sent. The hooks queue more control clicks at exact points, so the tests can nest, freeze and end
 * routines mid-run. Each test then compares the whole byte stream, and where it matters the
 * indicators, run count and port state.
 */
#include <gtest/gtest.h>

#include "scripted_host.h"

namespace kelvoria::testing {
namespace {

TEST(Routine1, StopAndStartInOneYieldNestAndEndWithTwoCycleMarks) {
    ScriptedHost host;
    host.Load();
    // The clicks are queued while routine 1 is still running, so they take effect at its next
    // yield.
    host.AfterByte(2, [&] { host.Queue(Control::ROUTINE1, 2); });
    host.AfterByte(4, [&] { host.Queue(Control::ROUTINE1); });
    host.Click(Control::ROUTINE1);
    EXPECT_EQ(host.bytes, (std::vector<std::uint8_t>{71, 0x80, 71, 0x80, 71, 71}));
    // Two starts of the same routine nesting must both unwind, leaving no active run.
    EXPECT_EQ(host.panel().runner().ActiveRuns(), 0);
}

TEST(Routines, Routine3FreezesRoutine1AndEndProgramSendsNothingMore) {
    ScriptedHost host;
    host.Load();
    std::size_t routine3_stopped_at = 0;
    host.AfterByte(2, [&] { host.Queue(Control::ROUTINE3); });  // routine 1 after opening 1
    host.AfterByte(5, [&] {
        EXPECT_EQ(host.fill.at(IndicatorShape(Indicator::Routine1Running)),
                  IndicatorOn);  // frozen, still lit
        EXPECT_EQ(host.fill.at(IndicatorShape(Indicator::Routine3Running)), IndicatorOn);
        host.Queue(Control::ROUTINE3);
    });
    // Hooks can register hooks. The one for byte 8 exists only once routine 3 has stopped, so END
    // PROGRAM comes while routine 1 runs again.
    host.AfterByte(6, [&] {
        routine3_stopped_at = host.bytes.size();
        // Routine 1 resumes: step 2 toggles twice, then yields to END PROGRAM.
        host.AfterByte(8, [&] { host.Queue(Control::ENDPROGRAM); });
    });
    // END PROGRAM ends the run with status 0.
    EXPECT_EQ(host.Click(Control::ROUTINE1), 0);
    EXPECT_EQ(routine3_stopped_at, 6u);
    // 71 80 | routine 3: 71 80 90 (stop) 71 | routine 1 step 2: close 1, open 2 on forced flags.
    EXPECT_EQ(host.bytes, (std::vector<std::uint8_t>{71, 0x80, 71, 0x80, 0x90, 71, 0x80, 0x82}));
    // Ending through END PROGRAM also closes the port.
    EXPECT_FALSE(host.PortOpen());
}

}  // namespace
}  // namespace kelvoria::testing

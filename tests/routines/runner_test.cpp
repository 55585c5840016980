#include <gtest/gtest.h>

#include <algorithm>

#include "scripted_host.h"

namespace kelvoria::testing {
namespace {

TEST(Routine1, StopDuringStep8SendsCycleMarkAloneAndBlacksAllCircles) {
    ScriptedHost host;
    host.Load();
    // Byte 19 is the sixth open of step 8; the stop is handled in its yield.
    host.AfterByte(19, [&] { host.Queue(Control::ROUTINE1); });
    host.Click(Control::ROUTINE1);
    ASSERT_EQ(host.bytes.size(), 20u);
    EXPECT_EQ(host.bytes.back(), 71);
    EXPECT_EQ(ShuttersShowing(host, ColourClosed), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(Routine2, StopSends135Then71AndExposureListSelectionRescalesLaterWaits) {
    ScriptedHost host;
    host.Load();
    host.AfterByte(3, [&] {
        host.Select(1);  // "2.5"
        host.Queue(Control::ExposureSel);
        host.Queue(Control::ROUTINE2);
    });
    host.Click(Control::ROUTINE2);
    EXPECT_EQ(host.state().ExposureValue, 7500000 * 2.5);
    const std::vector<std::uint8_t> tail(host.bytes.end() - 2, host.bytes.end());
    EXPECT_EQ(tail, (std::vector<std::uint8_t>{135, 71}));
    EXPECT_EQ(host.fill.at(IndicatorShape(Indicator::Routine2Running)), IndicatorOff);
}

TEST(Routines, NestingBoundIgnoresStartsPastSixteen) {
    ScriptedHost host;
    host.Load();
    int deepest = 0;
    // A stop and a start queued at every yield: each start nests a new run
    // inside the stopped one, until the bound refuses further starts.
    for (int i = 1; i <= 500; ++i) {  // a thousand clicks
        host.AtYield(i, [&] {
            deepest = std::max(deepest, host.panel().runner().ActiveRuns());
            host.Queue(Control::ROUTINE1, 2);
        });
    }
    EXPECT_EQ(host.Click(Control::ROUTINE1), std::nullopt);
    EXPECT_EQ(deepest, RoutineRunner::kMaxRuns);
    EXPECT_EQ(host.panel().runner().ActiveRuns(), 0);
    for (std::uint8_t b : host.bytes) {
        EXPECT_TRUE(b == 71 || (b >= 0x80 && b <= 0x85) || (b >= 0x90 && b <= 0x95)) << Hex(b);
    }
}

}  // namespace
}  // namespace kelvoria::testing

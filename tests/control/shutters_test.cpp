/*
 * Drives the panel through ScriptedHost, which loads the form, clicks controls, queues clicks that
 * run inside a shutter's yield, and records the bytes sent, the fills, the log and the failures.
 * Each test builds its own host and calls Load before any click; the centring cases set the screen
 * and window sizes first, because left and top only have values once Load has run. Plays compares
 * what one click did with an expanded trace such as "open 3". FlagsOpen lists the shutters whose
 * closed flag is False.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "command_codes.h"
#include "exposure.h"
#include "scripted_host.h"
#include "shutters.h"
#include "trace.h"

namespace kelvoria::testing {
namespace {

// One shutter's button and its number from 1 to 6; the number picks the circle, the trace text and
// the flag that is checked.
struct ToggleCase {
    Control button;
    int shutter;
};
// Found by argument-dependent lookup, so gtest names a failing case by its shutter instead of
// printing the struct's bytes.
void PrintTo(const ToggleCase& c, std::ostream* os) {
    *os << "shutter " << c.shutter;
}

class ToggleTest : public ::testing::TestWithParam<ToggleCase> {};

// After Load every flag reads True, so the first click opens and the second closes, with one byte
// per click.
TEST_P(ToggleTest, BothBranchesPaintThenSendThenFlipOpeningFirst) {
    const ToggleCase c = GetParam();
    const Shape shape = ShutterShape(c.shutter);
    const std::string n = std::to_string(c.shutter);
    ScriptedHost host;
    host.Load();
    // As each byte goes out, the circle is already painted and the flag not yet flipped.
    host.AfterByte(1, [&] {
        // Runs as byte 1 goes out: the circle already shows the open colour while Closed still
        // reads True, so painting comes before the send and the flag flips after it.
        EXPECT_EQ(host.fill.at(shape), ColourOpen);
        EXPECT_EQ(host.state().Closed(c.shutter), kTrue);
    });
    host.AfterByte(2, [&] {
        EXPECT_EQ(host.fill.at(shape), ColourClosed);
        EXPECT_EQ(host.state().Closed(c.shutter), kFalse);
    });
    EXPECT_TRUE(Plays(host, c.button, Expand({"open " + n})));
    EXPECT_EQ(host.state().Closed(c.shutter), kFalse);
    EXPECT_TRUE(Plays(host, c.button, Expand({"close " + n})));
    EXPECT_EQ(host.state().Closed(c.shutter), kTrue);
    // Exactly two bytes in all, so neither click sent anything beyond its toggle.
    EXPECT_EQ(host.bytes.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    SixShutters, ToggleTest,
    ::testing::Values(ToggleCase{ShutterControl(1), 1}, ToggleCase{ShutterControl(2), 2},
                      ToggleCase{ShutterControl(3), 3}, ToggleCase{ShutterControl(4), 4},
                      ToggleCase{ShutterControl(5), 5}, ToggleCase{ShutterControl(6), 6}),
    [](const ::testing::TestParamInfo<ToggleCase>& info) {
        // Parameter names may hold only letters, digits and underscores, hence SHUTTER1 to
        // SHUTTER6.
        return "SHUTTER" + std::to_string(info.param.shutter);
    });

TEST(Shutter3, TwoQueuedClicksRunNestedInItsYield) {
    ScriptedHost host;
    host.Load();
    // Two clicks wait in the queue before the real click is made.
    host.Queue(ShutterControl(3), 2);
    host.Click(ShutterControl(3));
    // The innermost click acts first; three toggles in all.
    EXPECT_EQ(host.bytes, (std::vector<std::uint8_t>{0x84, 0x85, 0x84}));
    // Each queued click runs inside the yield of the click before it, so the pump is entered at
    // least two deep.
    EXPECT_GE(host.deepest_pump, 2);
}

TEST(Shutter3, ThousandsOfQueuedClicksNestOnlyToTheBoundAndEachToggles) {
    ScriptedHost host;
    host.Load();
    // 3000 queued clicks plus the one made directly give 3001 toggles.
    constexpr int kQueued = 3000;
    host.Queue(ShutterControl(3), kQueued);
    host.Click(ShutterControl(3));
    // Every click toggles exactly once, alternating open and close...
    ASSERT_EQ(host.bytes.size(), std::size_t{kQueued + 1});
    for (std::size_t i = 0; i < host.bytes.size(); ++i) {
        // Shutter 3 opens with 0x84 and closes with 0x85, and its flag starts closed, so even
        // indexes are opens; byte 3000, the last, is an open.
        ASSERT_EQ(host.bytes[i], i % 2 == 0 ? 0x84 : 0x85) << "byte " << i;
    }
    EXPECT_EQ(host.state().Closed(3), kFalse);  // an odd number of toggles
    // ...but no deeper than the bound: the rest run from the yields already open.
    EXPECT_EQ(host.deepest_pump, Shutters::kMaxNestedYields);
    // Once unwound, the next click yields again.
    const int yields = host.yields;
    host.Click(ShutterControl(3));
    EXPECT_EQ(host.yields, yields + 1);
}

TEST(Failure, FailingSendLeavesFlagAndEndsWithStatusOne) {
    ScriptedHost host;
    host.Load();
    // The first write fails: Click returns status 1, shutter 4's flag stays True because it flips
    // only after the send, and exactly one failure text is kept.
    host.FailWrite(1);
    EXPECT_EQ(host.Click(ShutterControl(4)), 1);
    EXPECT_EQ(host.state().Closed(4), kTrue);
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_NE(host.failures[0].find("Error 1006"), std::string::npos);
}

TEST(Startup, LoadOpensPortInOrderAndSendsNothing) {
    ScriptedHost host;
    host.Load();
    EXPECT_TRUE(host.bytes.empty());
    // The exposure test below selects its items by these indexes.
    EXPECT_EQ(host.items, (std::vector<std::string>{"1", "2.5", "5", "7.5", "10"}));
    EXPECT_EQ(host.state().UnitDelayCount, 1875000);
    // Only the last three log lines are compared: the line is configured and its number set before
    // the port is opened.
    std::vector<std::string> port(host.log.end() - 3, host.log.end());
    EXPECT_EQ(port, (std::vector<std::string>{"settings 9600,N,8,1", "commport 1", "open"}));
}

// One screen and window size, with the expected corner as half of each difference: for
// screen_larger, (1920 - 801) / 2 = 559.5 and (1080 - 420) / 2 = 330.
struct Centring {
    const char* name;
    float screen_width, screen_height, outer_width, outer_height;
    float left, top;  // exact: halves are kept, negatives are not clamped
};
void PrintTo(const Centring& c, std::ostream* os) {
    *os << c.name;
}

class CentringTest : public ::testing::TestWithParam<Centring> {};

TEST_P(CentringTest, LeftFromTheWidthsTopFromTheHeights) {
    const Centring c = GetParam();
    ScriptedHost host;
    // Set before Load, which is when left and top get their values.
    host.screen_width = c.screen_width;
    host.screen_height = c.screen_height;
    host.outer_width = c.outer_width;
    host.outer_height = c.outer_height;
    host.Load();
    ASSERT_TRUE(host.left && host.top);
    EXPECT_EQ(*host.left, c.left);
    EXPECT_EQ(*host.top, c.top);
}

// screen_smaller gives (640 - 801) / 2 = -80.5 and (480 - 521) / 2 = -20.5, and both stay
// negative.
INSTANTIATE_TEST_SUITE_P(
    Screens, CentringTest,
    ::testing::Values(Centring{"screen_larger", 1920, 1080, 801, 420, 559.5f, 330},
                      Centring{"screen_smaller", 640, 480, 801, 521, -80.5f, -20.5f},
                      Centring{"wider_but_shorter", 1024, 300, 801, 421, 111.5f, -60.5f},
                      Centring{"narrower_but_taller", 800, 1200, 12015, 901, -5607.5f, 149.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Shutdown, EndProgramClosesPortEndsZeroAndSendsNothing) {
    ScriptedHost host;
    host.Load();
    // END PROGRAM returns status 0 and closes the port without sending a byte.
    EXPECT_EQ(host.Click(Control::ENDPROGRAM), 0);
    EXPECT_FALSE(host.PortOpen());
    EXPECT_TRUE(host.bytes.empty());
}

// ALL OPEN and ALL CLOSE: both indicators before the toggles (the one going
// off first), all six flags forced before the first toggle, and a click
// queued meanwhile handled in shutter 3's yield.
struct AllCase {
    const char* name;
    // Clicks made one by one, each to completion, before the button under test; a ROUTINE4 here
    // makes ALL OPEN the last one used.
    std::vector<Control> before;
    Control button;
    // Braces hold a click that was queued and ran inside the yield of the toggle just before them.
    std::string trace;
    std::vector<int> flags_open;  // shutters whose flag is False afterwards
};
void PrintTo(const AllCase& c, std::ostream* os) {
    *os << c.name;
}

class AllOpenCloseTest : public ::testing::TestWithParam<AllCase> {};

TEST_P(AllOpenCloseTest, IndicatorsThenSixToggles) {
    const AllCase c = GetParam();
    ScriptedHost host;
    host.Load();
    for (Control click : c.before) {
        host.Click(click);
    }
    EXPECT_TRUE(Plays(host, c.button, Expand({c.trace})));
    EXPECT_EQ(FlagsOpen(host), c.flags_open);
}

// In the third row every flag is set to open before the first toggle, so ALL OPEN's own toggle of
// shutter 4 closes what the nested click opened; 4's flag ends True and 4 is missing from
// flags_open.
INSTANTIATE_TEST_SUITE_P(
    Cases, AllOpenCloseTest,
    ::testing::Values(
        AllCase{"all_close_right_after_start",
                {},
                Control::ROUTINE5,
                "off 10, on 11, close 1, close 2, close 3, close 4, close 5, close 6",
                {}},
        AllCase{"all_open_twice",
                {Control::ROUTINE4},
                Control::ROUTINE4,
                "off 11, on 10, open 1, open 2, open 3, open 4, open 5, open 6",
                {1, 2, 3, 4, 5, 6}},
        // Shutter 4 clicked in shutter 3's yield is undone by ALL OPEN's own
        // toggle of 4, since its flag was forced before the first toggle.
        AllCase{"all_open_with_shutter4_clicked_in_shutter3s_yield",
                {},
                Control::ROUTINE4,
                "off 11, on 10, open 1, open 2, open 3 {SHUTTER4: open 4}, close 4, open 5, open 6",
                {1, 2, 3, 5, 6}},
        AllCase{"all_close_with_shutter4_clicked_in_shutter3s_yield",
                {Control::ROUTINE4},
                Control::ROUTINE5,
                "off 10, on 11, close 1, close 2, close 3 {SHUTTER4: close 4}, open 4, close 5, "
                "close 6",
                {4}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvoria::testing

namespace kelvoria::testing {
namespace {

TEST(Exposure, EachItemStoresItsScaledLimitAndBadTextFails) {
    const double factors[] = {1, 2.5, 5, 7.5, 10};
    for (int item = 0; item < 5; ++item) {
        ScriptedHost host;
        host.Load();
        host.Select(item);
        host.Click(Control::ExposureSel);
        // Item 1, text 2.5, stores 7500000 × 2.5 = 18750000. Choosing an item sends nothing on the
        // line.
        EXPECT_EQ(host.state().ExposureValue, 7500000 * factors[item]) << host.items[item];
        EXPECT_TRUE(host.bytes.empty());
    }
    // A comma as the decimal mark and plain words both throw, while an empty text falls back to a
    // factor of 1.
    EXPECT_THROW(ExposureFactor("2,5"), PanelFailure);
    EXPECT_THROW(ExposureFactor("x"), PanelFailure);
    EXPECT_EQ(FactorOrDefault(""), 1.0);
}

}  // namespace
}  // namespace kelvoria::testing

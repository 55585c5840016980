#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "bank.h"
#include "controls.h"
#include "shapes.h"

// The main window's fixed layout, in twips (15 to a pixel at 96 dots per inch).
namespace kelvoria::layout {

inline constexpr int kTwipsPerPixel = 15;
constexpr int Px(int twips) {
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

inline constexpr int kClientWidth = 12015;
inline constexpr int kClientHeight = 5925;
inline constexpr std::string_view kCaption = "KELVORIA 2001";

enum class InFrame : bool { No, Yes };
enum class Bold : bool { No, Yes };

struct ButtonPlace {
    Control control;
    std::string_view name, caption, accessible;
    InFrame in_frame;
    int left, top, width, height, tab_index;
    Bold bold;
    int stack;  // its place in the window's stacking order, 1 the topmost
};

// Shutter n's button, as the bank places it.
constexpr ButtonPlace ShutterButton(int shutter) {
    const ShutterRow& row = Bank(shutter);
    return {.control = ShutterControl(shutter),
            .name = row.button_name,
            .caption = row.caption,
            .accessible = row.accessible,
            .in_frame = InFrame::No,
            .left = row.button.left,
            .top = row.button.top,
            .width = row.button.width,
            .height = row.button.height,
            .tab_index = row.tab_index,
            .bold = Bold::Yes,
            .stack = row.stack};
}

// The buttons that are not a shutter's.
// clang-format off
inline constexpr auto kOtherButtons = std::to_array<ButtonPlace>({
//   control               name           caption        accessible                 frame          left  top   width height tab bold     stack
    {Control::ROUTINE1,    "ROUTINE1",    "ROUTINE 1",   "Routine 1",               InFrame::No,   120,  5280, 1095, 375,   7,  Bold::No,  5},
    {Control::ROUTINE2,    "ROUTINE2",    "ROUTINE 2",   "Routine 2",               InFrame::No,   1320, 5280, 1095, 375,   9,  Bold::No,  8},
    {AllClose,             "ROUTINE5",    "ALL &CLOSE",  "All close",               InFrame::Yes,  4920, 5280, 1095, 375,  12,  Bold::No,  9},
    {AllOpen,              "ROUTINE4",    "ALL &OPEN",   "All open",                InFrame::Yes,  3720, 5280, 1095, 375,  11,  Bold::No, 10},
    {Control::ENDPROGRAM,  "ENDPROGRAM",  "END PROGRAM", "End program",             InFrame::Yes,  6600, 5280, 1695, 375,  13,  Bold::Yes, 11},
    {Control::ROUTINE3,    "ROUTINE3",    "ROUTINE 3",   "Routine 3",               InFrame::Yes,  2520, 5280, 1095, 375,  10,  Bold::No, 12},
    {Control::ExposureSel, "ExposureSel", "",            "Set exposure in seconds", InFrame::Yes,  1440, 4680, 615,  450,   8,  Bold::Yes, 13},
});
// clang-format on

// Every button, the shutters' from the bank, in the window's stacking order,
// topmost first.
constexpr auto StackedButtons() {
    std::array<ButtonPlace, kShutterCount + kOtherButtons.size()> all{};
    auto next = std::ranges::copy(kOtherButtons, all.begin()).out;
    for (int shutter = 1; shutter <= kShutterCount; ++shutter) {
        *next++ = ShutterButton(shutter);
    }
    std::ranges::sort(all, {}, &ButtonPlace::stack);
    return all;
}
inline constexpr auto kButtons = StackedButtons();
// Each button has its own place in the stacking order, from 1, none left out.
constexpr bool StackedOneToEach() {
    int place = 0;
    for (const ButtonPlace& button : kButtons) {
        if (button.stack != ++place) {
            return false;
        }
    }
    return true;
}
static_assert(StackedOneToEach(), "each button has its own place in the stacking order");

struct FramePlace {
    int left, top, width, height;
};
inline constexpr FramePlace kFrame1 = {0, 0, 12015, 5895};
inline constexpr FramePlace kImage2 = {0, 120, 12000, 5925};

struct LabelPlace {
    std::string_view name, caption;
    int left, top, width, height, tab_index;
    bool underlined, centred;
};
inline constexpr std::array<LabelPlace, 2> kLabels = {{
    {"Label2", "Set Exposure", 1200, 4440, 1455, 255, 15, true, true},
    {"Label1", "sec", 2160, 4800, 375, 255, 14, false, false},
}};

struct CirclePlace {
    Shape shape;
    int left, top, width, height;
    Colour start;
    bool outlined;
    std::string_view shows;  // its accessible name
};

// Shutter n's circle, as the bank places it.
constexpr CirclePlace ShutterCircle(int shutter) {
    const ShutterRow& row = Bank(shutter);
    return {ShutterShape(shutter), row.circle.left,  row.circle.top, row.circle.width,
            row.circle.height,     ShutterStartFill, false,          row.accessible};
}
constexpr CirclePlace IndicatorCircle(Indicator indicator, int left, std::string_view shows) {
    return {IndicatorShape(indicator), left, 5640, 615, 135, IndicatorOff, true, shows};
}

// The circles in the shutters' order, then the indicators'. They stack the
// other way round: the first on top, the last in this list at the bottom.
constexpr auto Circles() {
    constexpr auto indicators = std::to_array<CirclePlace>({
        IndicatorCircle(Indicator::Routine1Running, 360, "Routine 1 running"),
        IndicatorCircle(Indicator::Routine2Running, 1560, "Routine 2 running"),
        IndicatorCircle(Indicator::Routine3Running, 2760, "Routine 3 running"),
        IndicatorCircle(Indicator::AllOpenLastUsed, 3960, "All open last used"),
        IndicatorCircle(Indicator::AllCloseLastUsed, 5160, "All close last used"),
    });
    static_assert(indicators.size() == kIndicatorCount);
    std::array<CirclePlace, kShapeCount> all{};
    for (int shutter = 1; shutter <= kShutterCount; ++shutter) {
        all.at(static_cast<std::size_t>(shutter - 1)) = ShutterCircle(shutter);
    }
    std::ranges::copy(indicators, all.begin() + kShutterCount);
    return all;
}
inline constexpr auto kCircles = Circles();

}  // namespace kelvoria::layout

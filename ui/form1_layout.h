#pragma once

#include <array>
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
};

// Shutter n's button, as the bank places it.
constexpr ButtonPlace ShutterButton(int shutter) {
    const ShutterRow& row = Bank(shutter);
    return {static_cast<Control>(static_cast<int>(Control::SHUTTER1) + shutter - 1),
            row.button_name,
            row.caption,
            row.accessible,
            InFrame::No,
            row.button.left,
            row.button.top,
            row.button.width,
            row.button.height,
            row.tab_index,
            Bold::Yes};
}

// In the window's stacking order, topmost first.
inline constexpr std::array<ButtonPlace, 13> kButtons = {{
    ShutterButton(4),
    ShutterButton(5),
    ShutterButton(6),
    ShutterButton(1),
    {Control::ROUTINE1, "ROUTINE1", "ROUTINE 1", "Routine 1", InFrame::No, 120, 5280, 1095, 375, 7,
     Bold::No},
    ShutterButton(2),
    ShutterButton(3),
    {Control::ROUTINE2, "ROUTINE2", "ROUTINE 2", "Routine 2", InFrame::No, 1320, 5280, 1095, 375, 9,
     Bold::No},
    {Control::ROUTINE5, "ROUTINE5", "ALL &CLOSE", "All close", InFrame::Yes, 4920, 5280, 1095, 375,
     12, Bold::No},
    {Control::ROUTINE4, "ROUTINE4", "ALL &OPEN", "All open", InFrame::Yes, 3720, 5280, 1095, 375,
     11, Bold::No},
    {Control::ENDPROGRAM, "ENDPROGRAM", "END PROGRAM", "End program", InFrame::Yes, 6600, 5280,
     1695, 375, 13, Bold::Yes},
    {Control::ROUTINE3, "ROUTINE3", "ROUTINE 3", "Routine 3", InFrame::Yes, 2520, 5280, 1095, 375,
     10, Bold::No},
    {Control::ExposureSel, "ExposureSel", "", "Set exposure in seconds", InFrame::Yes, 1440, 4680,
     615, 450, 8, Bold::Yes},
}};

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
// other way round: the last one made is at the bottom.
inline constexpr std::array<CirclePlace, kShapeCount> kCircles = {{
    ShutterCircle(1),
    ShutterCircle(2),
    ShutterCircle(3),
    ShutterCircle(4),
    ShutterCircle(5),
    ShutterCircle(6),
    IndicatorCircle(Indicator::Routine1Running, 360, "Routine 1 running"),
    IndicatorCircle(Indicator::Routine2Running, 1560, "Routine 2 running"),
    IndicatorCircle(Indicator::Routine3Running, 2760, "Routine 3 running"),
    IndicatorCircle(Indicator::AllOpenLastUsed, 3960, "All open last used"),
    IndicatorCircle(Indicator::AllCloseLastUsed, 5160, "All close last used"),
}};

}  // namespace kelvoria::layout

#pragma once

#include <cstdint>

#include "bank.h"

namespace kelvoria {

// The main window's circles, numbered as the form names them (Shape1, Shape2,
// ...): one for each shutter of the bank, in its order (ShutterShape), then
// the five indicators (IndicatorShape).
enum class Shape : std::uint8_t {};

// What the circles after the shutters' own show.
enum class Indicator : std::uint8_t {
    Routine1Running,
    Routine2Running,
    Routine3Running,
    AllOpenLastUsed,
    AllCloseLastUsed,
};
inline constexpr int kIndicatorCount = 5;

inline constexpr int kShapeCount = kShutterCount + kIndicatorCount;

constexpr Shape ShutterShape(int shutter) {
    return static_cast<Shape>(shutter);
}
static_assert(kShutterCount + kIndicatorCount <= 255, "a shape's number is one byte");
constexpr Shape IndicatorShape(Indicator indicator) {
    return static_cast<Shape>(kShutterCount + 1 + static_cast<int>(indicator));
}
constexpr int ShapeNumber(Shape s) {
    return static_cast<int>(s);
}
static_assert(ShapeNumber(IndicatorShape(Indicator::AllCloseLastUsed)) == kShapeCount);

// Fill colours as 0x00BBGGRR values.
using Colour = std::uint32_t;
inline constexpr Colour ColourOpen = 0x0000FFFF;        // yellow
inline constexpr Colour ColourClosed = 0x00000000;      // black
inline constexpr Colour IndicatorOn = 0x000000FF;       // red
inline constexpr Colour IndicatorOff = 0x00FFFFFF;      // white
inline constexpr Colour ShutterStartFill = 0x00404040;  // dark grey, neither open nor closed
inline constexpr Colour IndicatorOutline = 0x002C2E81;  // dark red

}  // namespace kelvoria

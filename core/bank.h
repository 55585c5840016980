#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The bank of shutters, one row each: everything that tells one shutter from
// another. Command codes, the toggles, the main window's buttons and circles,
// the painted picture, the simulator and the tests read it: a shutter moves
// here alone; one added also needs its handler (SHUTTERn_Click in panel.h,
// which the build asks for) and its patterns in the routine tables.
namespace kelvoria {

// A place on the main window in twips (15 to a pixel at 96 dots per inch).
struct TwipRect {
    int left, top, width, height;
};

// A point of the main window's painted picture, in its pixels.
struct PicturePoint {
    int x, y;
};

struct ShutterRow {
    // Its open code is CommandBase plus this; its close code is the next one up.
    int open_increment;
    // Its handler lets queued window events run before it acts; the
    // controller's users are used to that button behaving so.
    bool yields_first;
    std::string_view button_name, caption;  // the caption's & marks the access key
    TwipRect button;
    int tab_index;
    // Its button's place in the window's stacking order among all the
    // buttons, 1 the topmost.
    int stack;
    TwipRect circle;
    // Read out by assistive technology for its button and for its circle.
    std::string_view accessible;
    // The centre of its housing, where the beam passes its aperture.
    PicturePoint housing;
};

// Shutters 1 to 3 sit at 0x80 to 0x85 and 4 to 6 at 0x90 to 0x95. Shutter 2's
// caption is blank: it has no access key.
// One row a shutter, its columns aligned.
// clang-format off
inline constexpr auto kBank = std::to_array<ShutterRow>({
//   incr  yields  button      caption  button (twips)             tab  stack  circle (twips)            accessible    housing
    {0,    false,  "SHUTTER1", "&1",    {  600, 3480, 375, 375},  1,   4,     {  680, 2910, 255, 245},  "Shutter 1",  { 70, 212}},
    {2,    false,  "SHUTTER2", " ",     { 3480, 1560, 375, 375},  2,   6,     { 2760, 1625, 325, 300},  "Shutter 2",  {210, 115}},
    {4,    true,   "SHUTTER3", "&3",    { 4680, 3720, 375, 375},  3,   7,     { 4680, 3000, 375, 320},  "Shutter 3",  {330, 215}},
    {16,   false,  "SHUTTER4", "&4",    { 6480, 1920, 375, 375},  4,   1,     { 7200, 2280, 135, 135},  "Shutter 4",  {470, 150}},
    {18,   false,  "SHUTTER5", "&5",    { 7080, 3840, 375, 375},  5,   2,     { 7765, 3935, 255, 235},  "Shutter 5",  {515, 258}},
    {20,   false,  "SHUTTER6", "&6",    {10320, 2040, 375, 375},  6,   3,     {11040, 2075, 255, 235},  "Shutter 6",  {725, 146}},
});
// clang-format on

inline constexpr int kShutterCount = static_cast<int>(kBank.size());

// Shutters are numbered from 1.
constexpr const ShutterRow& Bank(int shutter) {
    return kBank.at(static_cast<std::size_t>(shutter - 1));
}

}  // namespace kelvoria

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "line_settings.h"

namespace kelvoria {
namespace {

using Parity = LineSettings::Parity;

// The line's words as the panel hands them over, each part read once: what a
// text names, and every text that names no line.
TEST(LineSettings, ReadsEachPartAndRefusesAnyOtherText) {
    struct Case {
        const char* text;
        std::optional<LineSettings> line;
    };
    const Case cases[] = {
        {"9600,N,8,1", LineSettings{9600, Parity::None, 8, 1}},
        {"1200,E,7,2", LineSettings{1200, Parity::Even, 7, 2}},
        {"115200,O,5,1", LineSettings{115200, Parity::Odd, 5, 1}},
        {"300,n,6,2", LineSettings{300, Parity::None, 6, 2}},
        {"19200,e,8,1", LineSettings{19200, Parity::Even, 8, 1}},
        {"2400,o,8,2", LineSettings{2400, Parity::Odd, 8, 2}},
        {"", std::nullopt},
        {"9600", std::nullopt},
        {"9600,N,8", std::nullopt},
        {"9600,N,8,1,", std::nullopt},
        {"9600,N,8,1,1", std::nullopt},
        {",N,8,1", std::nullopt},
        {"0,N,8,1", std::nullopt},
        {"-9600,N,8,1", std::nullopt},
        {"+9600,N,8,1", std::nullopt},
        {"96OO,N,8,1", std::nullopt},
        {"9600.0,N,8,1", std::nullopt},
        {"99999999999,N,8,1", std::nullopt},
        {" 9600,N,8,1", std::nullopt},
        {"9600,N,8,1 ", std::nullopt},
        {"9600,,8,1", std::nullopt},
        {"9600,NO,8,1", std::nullopt},
        {"9600,M,8,1", std::nullopt},
        {"9600,S,8,1", std::nullopt},
        {"9600,X,8,1", std::nullopt},
        {"9600,N,4,1", std::nullopt},
        {"9600,N,9,1", std::nullopt},
        {"9600,N,,1", std::nullopt},
        {"9600,N,8,0", std::nullopt},
        {"9600,N,8,3", std::nullopt},
        {"9600,N,8,1.5", std::nullopt},
        {"9600;N;8;1", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LineSettings::Parse(c.text), c.line) << '"' << c.text << '"';
    }
}

// What the line sends in a span, from the bits it frames each byte with: a
// start bit, the data, a parity bit if any, the stop bits.
TEST(LineSettings, BytesInASpanFollowTheFrame) {
    struct Case {
        LineSettings line;
        int frame;
        long in_2s, in_100ms;
    };
    const Case cases[] = {
        {{9600, Parity::None, 8, 1}, 10, 1920, 96}, {{1200, Parity::None, 8, 1}, 10, 240, 12},
        {{9600, Parity::Even, 7, 2}, 11, 1744, 87}, {{9600, Parity::None, 8, 2}, 11, 1744, 87},
        {{9600, Parity::Odd, 8, 1}, 11, 1744, 87},  {{110, Parity::None, 5, 1}, 7, 30, 1},
        {{50, Parity::None, 8, 1}, 10, 10, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.line.FrameBits(), c.frame) << c.line.baud;
        EXPECT_EQ(c.line.BytesIn(std::chrono::milliseconds(2000)), c.in_2s) << c.line.baud;
        EXPECT_EQ(c.line.BytesIn(std::chrono::milliseconds(100)), c.in_100ms) << c.line.baud;
    }
}

}  // namespace
}  // namespace kelvoria

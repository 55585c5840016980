#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace kelvoria {

// How the serial line frames its bytes, read once from the words the panel
// hands the port: "baud,parity,data bits,stop bits", for instance
// "9600,N,8,1". The values are the serial library's own before any are set.
struct LineSettings {
    enum class Parity { None, Even, Odd };

    int baud = 9600;
    Parity parity = Parity::None;
    int data_bits = 8;
    int stop_bits = 1;

    // The settings the text names: a baud rate above 0, N, E or O in either
    // case, 5 to 8 data bits, 1 or 2 stop bits, in decimal digits with
    // nothing around them. nullopt for anything else.
    static std::optional<LineSettings> Parse(std::string_view text);

    // A start bit, the data, the parity bit if any and the stop bits.
    int FrameBits() const;
    // Whole bytes the line sends in this long.
    long BytesIn(std::chrono::milliseconds span) const;

    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

}  // namespace kelvoria

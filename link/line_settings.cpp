/*
 * Reads the port's "baud,parity,data bits,stop bits" text into a LineSettings and works out from
 * it how many whole bytes the line carries in a span of time. Parse returns a value only when all
 * four fields pass their helper and range checks.
 */
#include "line_settings.h"

#include <charconv>
#include <vector>

namespace kelvoria {

namespace {

// A whole number in decimal digits alone.
std::optional<int> Number(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    // Checked here because from_chars would accept a leading minus sign; an empty field also stops
    // here.
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<LineSettings::Parity> ParityOf(std::string_view text) {
    if (text.size() != 1) {
        return std::nullopt;
    }
    switch (text.front()) {
        case 'N':
        case 'n':
            return LineSettings::Parity::None;
        case 'E':
        case 'e':
            return LineSettings::Parity::Even;
        case 'O':
        case 'o':
            return LineSettings::Parity::Odd;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<LineSettings> LineSettings::Parse(std::string_view text) {
    std::vector<std::string_view> parts;
    // A trailing comma adds an empty fifth part, so "9600,N,8,1," fails the count check.
    for (std::size_t from = 0;;) {
        const std::size_t comma = text.find(',', from);
        parts.push_back(text.substr(from, comma == std::string_view::npos ? comma : comma - from));
        if (comma == std::string_view::npos) {
            break;
        }
        from = comma + 1;
    }
    if (parts.size() != 4) {
        return std::nullopt;
    }
    const auto baud = Number(parts[0]);
    const auto parity = ParityOf(parts[1]);
    const auto data_bits = Number(parts[2]);
    const auto stop_bits = Number(parts[3]);
    if (!baud || *baud <= 0 || !parity || !data_bits || *data_bits < 5 || *data_bits > 8 ||
        !stop_bits || (*stop_bits != 1 && *stop_bits != 2)) {
        return std::nullopt;
    }
    return LineSettings{*baud, *parity, *data_bits, *stop_bits};
}

int LineSettings::FrameBits() const {
    return 1 + data_bits + (parity == Parity::None ? 0 : 1) + stop_bits;
}

long LineSettings::BytesIn(std::chrono::milliseconds span) const {
    // Integer division comes first. N,8,1 at 9600 baud is 10 bits a frame, so 960 bytes a second,
    // and 500 ms gives 960 * 500 / 1000 = 480. A span shorter than one byte's time gives 0.
    return static_cast<long>(baud / FrameBits() * span.count() / 1000);
}

}  // namespace kelvoria

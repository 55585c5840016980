/*
 * Works out the controller's command bytes from the command base and each shutter's increment, and
 * maps bytes back to their meanings. OpenCode, CloseCode and Routine2EndCode all go through
 * CodeFrom's range checks. A compile-time check proves that no two commands share an offset, which
 * Decode relies on, since it returns the first offset that matches.
 */
#include "command_codes.h"

#include <cstdint>
#include <cstdio>

#include "bank.h"
#include "failure.h"

namespace kelvoria {

namespace {
std::uint8_t CodeFrom(std::uint8_t command_base, int increment) {
    // Base 128 with shutter 6's close increment 21 gives 149. Base 250 with 20 gives 270, which
    // fits 16 bits but not a byte, so it raises CodeOverflow with "code 270".
    const std::int16_t widened = command_base;
    // Summed in 64 bits, where two ints cannot overflow, then held to 16.
    const std::int64_t sum = std::int64_t{widened} + increment;
    if (sum > INT16_MAX || sum < INT16_MIN) {
        throw PanelFailure(FailureCode::CodeOverflow, "16-bit overflow");
    }
    if (sum < 0 || sum > 255) {
        throw PanelFailure(FailureCode::CodeOverflow, "code " + std::to_string(sum));
    }
    return static_cast<std::uint8_t>(sum);
}

int IncrementOf(int shutter) {
    return Bank(shutter).open_increment;
}

// Each byte means one command: no two shutters share a code, and none is
// routine 2's end code (a row added to the bank with a taken increment would
// otherwise be sent, and decoded, as another command).
constexpr bool EachCodeMeansOneCommand() {
    for (int shutter = 1; shutter <= kShutterCount; ++shutter) {
        const int open = Bank(shutter).open_increment;
        if (open == kRoutine2EndIncrement || open + kCloseOffset == kRoutine2EndIncrement) {
            return false;
        }
        for (int other = shutter + 1; other <= kShutterCount; ++other) {
            const int theirs = Bank(other).open_increment;
            // Two shutters' pairs [open, open+1] overlap when each starts no later than the other
            // ends. For example, increments 4 and 5 would both claim code 5.
            if (theirs + kCloseOffset >= open && theirs <= open + kCloseOffset) {
                return false;
            }
        }
    }
    return true;
}
static_assert(EachCodeMeansOneCommand(), "each shutter's two codes are its own");
}  // namespace

std::uint8_t OpenCode(std::uint8_t command_base, int shutter) {
    return CodeFrom(command_base, IncrementOf(shutter));
}

std::uint8_t CloseCode(std::uint8_t command_base, int shutter) {
    return CodeFrom(command_base, IncrementOf(shutter) + kCloseOffset);
}

std::uint8_t Routine2EndCode(std::uint8_t command_base) {
    return CodeFrom(command_base, kRoutine2EndIncrement);
}

CommandMeaning Decode(std::uint8_t byte, std::uint8_t command_base) {
    using Kind = CommandMeaning::Kind;
    // The cycle mark is tested first, so with a base that puts a shutter code at 71, that byte
    // still decodes as the cycle mark.
    if (byte == CycleMark) {
        return {Kind::CycleMark};
    }
    // A byte below the base gives a negative offset and falls through to Unexpected, as does one
    // past every increment.
    const int offset = byte - command_base;
    if (offset == kRoutine2EndIncrement) {
        return {Kind::Routine2End};
    }
    for (int shutter = 1; shutter <= kShutterCount; ++shutter) {
        const int increment = IncrementOf(shutter);
        if (offset == increment) {
            return {Kind::ShutterOpen, shutter};
        }
        if (offset == increment + kCloseOffset) {
            return {Kind::ShutterClose, shutter};
        }
    }
    return {Kind::Unexpected};
}

std::string DescribeByte(std::uint8_t byte, std::uint8_t command_base) {
    const CommandMeaning meaning = Decode(byte, command_base);
    switch (meaning.kind) {
        case CommandMeaning::Kind::ShutterOpen:
            return "shutter " + std::to_string(meaning.shutter) + " open";
        case CommandMeaning::Kind::ShutterClose:
            return "shutter " + std::to_string(meaning.shutter) + " close";
        case CommandMeaning::Kind::CycleMark:
            return "cycle mark";
        case CommandMeaning::Kind::Routine2End:
            return "routine 2 end";
        case CommandMeaning::Kind::Unexpected:
            break;
    }
    // The formatted text is 20 characters, well inside 32.
    char text[32];
    std::snprintf(text, sizeof text, "unexpected byte 0x%02x", byte);
    return text;
}

}  // namespace kelvoria

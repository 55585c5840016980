#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "bank.h"

// What a routine table is made of. A table row reads like the routine's
// description: the wait before it, its actions in order, and the shutters left
// open afterwards.
namespace kelvoria::routines {

// Which limit a wait counts to, read when the wait begins.
enum class Wait : std::uint8_t {
    None,
    Step,          // StepDelayCount
    HalfStep,      // StepDelayCount / 2
    Exposure,      // ExposureValue
    HalfExposure,  // ExposureValue / 2
    Unit,          // UnitDelayCount
};

struct Action {
    enum class Kind : std::uint8_t {
        Open,   // toggle a shutter expected to be closed
        Close,  // toggle a shutter expected to be open
        Yield,  // PumpEvents
        Test,   // stop path if the running flag is False
        WaitFor,
    };
    Kind kind{};
    std::uint8_t arg = 0;  // the shutter, or the Wait
};

// A set of shutters, bit n-1 for shutter n.
struct ShutterSet {
    std::uint8_t bits = 0;
    static_assert(kShutterCount <= 8, "a set of shutters holds eight: widen its bits");
    constexpr ShutterSet() = default;
    constexpr ShutterSet(std::initializer_list<int> shutters) {
        for (int s : shutters) {
            bits = static_cast<std::uint8_t>(bits | (1u << (s - 1)));
        }
    }
    constexpr bool operator==(const ShutterSet&) const = default;
};

struct Step {
    static constexpr std::size_t kMaxActions = 12;

    Wait before;
    std::array<Action, kMaxActions> actions{};
    std::uint8_t count = 0;
    ShutterSet open_after;

    constexpr Step(Wait wait_before, std::initializer_list<Action> acts, ShutterSet open)
        : before(wait_before), open_after(open) {
        for (const Action& a : acts) {
            actions[count++] = a;
        }
    }
    constexpr std::span<const Action> Actions() const { return {actions.data(), count}; }
};

}  // namespace kelvoria::routines

// The words the tables are written in. They live in a namespace of their own,
// opened only by the table headers, so that no short name here can catch a
// call meant for the system (a close(fd) in the runner, say).
namespace kelvoria::routines::pattern {

constexpr Action open(int shutter) {
    return {Action::Kind::Open, static_cast<std::uint8_t>(shutter)};
}
constexpr Action close(int shutter) {
    return {Action::Kind::Close, static_cast<std::uint8_t>(shutter)};
}
inline constexpr Action yield{Action::Kind::Yield};
inline constexpr Action test{Action::Kind::Test};
constexpr Action wait(Wait limit) {
    return {Action::Kind::WaitFor, static_cast<std::uint8_t>(limit)};
}

inline constexpr ShutterSet none{};
inline constexpr ShutterSet all{1, 2, 3, 4, 5, 6};

}  // namespace kelvoria::routines::pattern

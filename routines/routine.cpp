/*
 * Holds the panel's three routines in one constant table, each with its number, running flag,
 * indicator shape and pattern, and finds one by its number.
 */
#include "routine.h"

#include "routine1_table.h"
#include "routine2_table.h"
#include "routine3_table.h"

namespace kelvoria::routines {

namespace {
constexpr std::array<Routine, 3> kRoutines = {{
    {1, &PanelState::Routine1Running, IndicatorShape(Indicator::Routine1Running),
     pattern::kRoutine1, false},
    {2, &PanelState::Routine2Running, IndicatorShape(Indicator::Routine2Running),
     pattern::kRoutine2, true},
    {3, &PanelState::Routine3Running, IndicatorShape(Indicator::Routine3Running),
     pattern::kRoutine3, false},
}};
}  // namespace

const Routine& RoutineNumber(int number) {
    // Number 1 is entry 0; a number outside 1 to 3 throws std::out_of_range from at(), since 0
    // becomes index -1, which wraps to the largest size_t.
    return kRoutines.at(static_cast<std::size_t>(number - 1));
}

}  // namespace kelvoria::routines

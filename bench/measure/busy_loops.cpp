/*
 * Times the panel's busy-wait against a plain loop of the same shape, each result given as
 * nanoseconds per pass, where a pass is two increments.
 */
#include "busy_loops.h"

#include "busy_wait.h"
#include "clock.h"
#include "panel_state.h"

namespace kelvoria::bench {

double PanelBusyWaitNs(double limit) {
    PanelState state;
    const auto start = Clock::now();
    BusyWait(state, limit);
    const double took = Ms(Clock::now() - start);
    return took * 1e6 / ((state.DelayCounter - 1) / 2);
}

double PlainLoopNs(double limit) {
    volatile double counter = 1.0;
    const auto start = Clock::now();
    while (!(counter > limit)) {
        counter = counter + 1.0;
        counter = counter + 1.0;
    }
    const double took = Ms(Clock::now() - start);
    // With limit 15,000,000 the counter goes 1, 3, 5 and stops at 15,000,001: (15,000,001 - 1) / 2
    // is 7,500,000 passes.
    return took * 1e6 / ((counter - 1) / 2);
}

}  // namespace kelvoria::bench

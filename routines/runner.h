#pragma once

#include "panel_ports.h"
#include "panel_state.h"
#include "routine.h"
#include "shutters.h"

namespace kelvoria {

// Sees the two things a routine does that neither window nor port shows: each
// wait, told once its passes are done, with the limit it counted to, and each
// test of the running flag. The panel runs without one; the tests watch.
class StepObserver {
public:
    virtual ~StepObserver() = default;
    virtual void Waited(double limit) = 0;
    virtual void Tested() = 0;
};

// Starts and stops the demonstration routines. A routine runs inside the click
// that started it; every other click, a stopping click on the same button
// included, runs nested inside one of its yields.
class RoutineRunner {
public:
    // Runs started inside other runs' yields each hold a suspended handler on
    // the one stack; past this many, further starts are ignored.
    static constexpr int kMaxRuns = 16;

    RoutineRunner(PanelState& state, Display& display, SerialControl& port, EventPump& pump,
                  Shutters& shutters)
        : state_(state), display_(display), port_(port), pump_(pump), shutters_(shutters) {}

    // A click on ROUTINE1, ROUTINE2 or ROUTINE3: number 1, 2 or 3.
    void Click(int number);

    int ActiveRuns() const { return active_runs_; }
    void Observe(StepObserver* observer) { observer_ = observer; }

private:
    void RunCycles(const routines::Routine& routine);
    void RunOnce(const routines::Routine& routine);
    // Runs the steps; false when a test found the routine stopped.
    bool RunSteps(const routines::Routine& routine);
    void StopPath();
    bool Running(const routines::Routine& routine);
    void Wait(routines::Wait limit);
    double LimitOf(routines::Wait limit) const;

    PanelState& state_;
    Display& display_;
    SerialControl& port_;
    EventPump& pump_;
    Shutters& shutters_;
    int active_runs_ = 0;
    StepObserver* observer_ = nullptr;
};

}  // namespace kelvoria

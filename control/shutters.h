#pragma once

#include "panel_ports.h"
#include "panel_state.h"

namespace kelvoria {

// Moving shutters. Toggle is the only thing that moves one: ALL OPEN, ALL CLOSE
// and the routines all go through it, so flag, circle and byte always agree.
class Shutters {
public:
    Shutters(PanelState& state, Display& display, SerialControl& port, EventPump& pump)
        : state_(state), display_(display), port_(port), pump_(pump) {}

    // A click on shutter button n (1..6): paint, send, then flip the flag.
    void Toggle(int shutter);
    // Shutter 3's yields, each holding a suspended handler on the one stack,
    // that may be open at once. A click arriving deeper toggles without
    // yielding; the events still queued are handled by the yield it returns to.
    static constexpr int kMaxNestedYields = 64;

    // ALL OPEN and ALL CLOSE: force the flags, light their own circle, toggle all six.
    void AllOpen();
    void AllClose();

private:
    void ToggleAll(Boolean forced, Shape goes_off, Shape goes_on);

    PanelState& state_;
    Display& display_;
    SerialControl& port_;
    EventPump& pump_;
    int nested_yields_ = 0;
};

}  // namespace kelvoria

#pragma once

#include <array>
#include <functional>

#include "controls.h"
#include "panel_ports.h"
#include "panel_state.h"
#include "runner.h"
#include "shutters.h"

namespace kelvoria {

inline constexpr std::string_view kLineSettings = "9600,N,8,1";
inline constexpr std::int16_t kShutterPort = 1;
inline constexpr double kStepDelay = 7500000;

// The main window's behaviour, without the window: its state and handlers.
class Panel {
public:
    Panel(Display& display, SerialControl& port, EventPump& pump, Lifecycle& lifecycle);

    // Entry points for the window: each runs one handler and, should it fail,
    // reports the failure and ends the program. Nothing escapes them.
    void Load();
    void Click(Control control);
    void Terminate();
    // Ends the program as END PROGRAM does, when asked from outside the window
    // (a signal); called where the panel handles events, never inside a wait.
    void EndRequested();
    // A failure met outside the panel's handlers (the display gone): the port
    // is closed, the failure reported unless one already was, and the program
    // ends with status 1.
    [[noreturn]] void Fail(const PanelFailure& failure);

    const PanelState& state() const { return state_; }
    PanelState& state() { return state_; }
    const RoutineRunner& runner() const { return runner_; }
    RoutineRunner& runner() { return runner_; }

private:
    // The handlers, by the names of the controls and events they serve,
    // reached only through the guarded entry points above.
    void Form_Load();
    void SHUTTER1_Click() { shutters_.Toggle(1); }
    void SHUTTER2_Click() { shutters_.Toggle(2); }
    void SHUTTER3_Click() { shutters_.Toggle(3); }
    void SHUTTER4_Click() { shutters_.Toggle(4); }
    void SHUTTER5_Click() { shutters_.Toggle(5); }
    void SHUTTER6_Click() { shutters_.Toggle(6); }
    // Shutter n's handler, for each shutter of the bank.
    using Handler = void (Panel::*)();
    static constexpr auto kShutterClicks = std::to_array<Handler>(
        {&Panel::SHUTTER1_Click, &Panel::SHUTTER2_Click, &Panel::SHUTTER3_Click,
         &Panel::SHUTTER4_Click, &Panel::SHUTTER5_Click, &Panel::SHUTTER6_Click});
    void ROUTINE1_Click() { runner_.Click(1); }
    void ROUTINE2_Click() { runner_.Click(2); }
    void ROUTINE3_Click() { runner_.Click(3); }
    void ROUTINE4_Click() { shutters_.AllOpen(); }
    void ROUTINE5_Click() { shutters_.AllClose(); }
    void ExposureSel_Click();
    [[noreturn]] void ENDPROGRAM_Click() { CloseAndEnd(); }
    [[noreturn]] void Form_Terminate() { CloseAndEnd(); }

    void Guarded(const std::function<void()>& handler);
    [[noreturn]] void CloseAndEnd();

    PanelState state_;
    bool failed_ = false;  // a failure has been met: the program ends with status 1
    Display& display_;
    SerialControl& port_;
    Lifecycle& lifecycle_;
    Shutters shutters_;
    RoutineRunner runner_;
};

}  // namespace kelvoria

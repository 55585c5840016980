#include "panel.h"

#include <cstdlib>
#include <exception>
#include <optional>

#include "command_codes.h"
#include "exposure.h"
#include "failure.h"

namespace kelvoria {

Panel::Panel(Display& display, SerialControl& port, EventPump& pump, Lifecycle& lifecycle)
    : display_(display),
      port_(port),
      lifecycle_(lifecycle),
      shutters_(state_, display, port, pump),
      runner_(state_, display, port, pump, shutters_) {}

void Panel::Form_Load() {
    for (std::string_view item : kExposureItems) {
        display_.AddExposureItem(item);
    }

    // Centred in single precision and left unclamped: a window larger than
    // the screen gets a negative edge.
    const float left = (display_.ScreenWidth() - display_.OuterWidth()) / 2.0f;
    const float top = (display_.ScreenHeight() - display_.OuterHeight()) / 2.0f;
    display_.MoveTo(left, top);

    state_.ExposureValue = -1.0;
    state_.SetAllClosed(kTrue);
    state_.CommandBase = kStandardCommandBase;
    state_.UnitDelayCount = kStepDelay / 4;
    state_.StepDelayCount = kStepDelay;

    port_.SetSettings(kLineSettings);
    port_.SetCommPort(kShutterPort);
    port_.SetPortOpen(true);
}

void Panel::ExposureSel_Click() {
    StoreExposure(state_, display_.ExposureText());
}

void Panel::CloseAndEnd() {
    if (port_.PortOpen()) {
        port_.SetPortOpen(false);
    }
    // Asked to end while a failure is on screen: that failure's status stands.
    lifecycle_.EndProgram(failed_ ? 1 : 0);
    // EndProgram never returns, but GCC does not carry [[noreturn]] through a
    // virtual call: without this it says this function may return.
    // cppcheck-suppress unreachableCode
    std::abort();
}

void Panel::Fail(const PanelFailure& failure) {
    const bool first = !failed_;
    failed_ = true;
    // The port is let go before the box, so it is free for the next user
    // however long the box stays up and whatever ends the program meanwhile.
    // A failure while closing is not shown on top of the one being reported:
    // it is said on standard error beside it, after it.
    std::optional<PanelFailure> closing;
    try {
        if (port_.PortOpen()) {
            port_.SetPortOpen(false);
        }
    } catch (const PanelFailure& met) {
        closing = met;
    } catch (const std::exception& unexpected) {
        closing = PanelFailure(FailureCode::Internal, unexpected.what());
    }
    if (first) {
        lifecycle_.ReportFailure(failure, closing);
    } else if (closing) {
        lifecycle_.ReportAside(*closing);
    }
    lifecycle_.EndProgram(1);
    // cppcheck-suppress unreachableCode ; as in CloseAndEnd
    std::abort();
}

void Panel::Load() {
    Guarded([this] { Form_Load(); });
}

void Panel::Terminate() {
    Guarded([this] { Form_Terminate(); });
}

void Panel::EndRequested() {
    Guarded([this] { CloseAndEnd(); });
}

void Panel::Click(Control control) {
    static_assert(kShutterClicks.size() == kShutterCount,
                  "every shutter of the bank has its handler");
    Guarded([this, control] {
        if (const std::optional<int> shutter = ShutterOf(control)) {
            return (this->*kShutterClicks.at(static_cast<std::size_t>(*shutter - 1)))();
        }
        switch (control) {
            case Control::ROUTINE1:
                return ROUTINE1_Click();
            case Control::ROUTINE2:
                return ROUTINE2_Click();
            case Control::ROUTINE3:
                return ROUTINE3_Click();
            case Control::ROUTINE4:
                return ROUTINE4_Click();
            case Control::ROUTINE5:
                return ROUTINE5_Click();
            case Control::ExposureSel:
                return ExposureSel_Click();
            case Control::ENDPROGRAM:
                ENDPROGRAM_Click();
        }
    });
}

void Panel::Guarded(const std::function<void()>& handler) {
    try {
        handler();
        return;
    } catch (const PanelFailure& failure) {
        Fail(failure);
    } catch (const std::exception& unexpected) {
        Fail(PanelFailure(FailureCode::Internal, unexpected.what()));
    }
}

}  // namespace kelvoria

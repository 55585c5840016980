#include "shutters.h"

#include "bank.h"
#include "command_codes.h"
#include "nesting.h"

namespace kelvoria {

void Shutters::Toggle(int shutter) {
    if (Bank(shutter).yields_first && nested_yields_ < kMaxNestedYields) {
        const NestingLevel nested(nested_yields_);
        pump_.PumpEvents();
    }
    // The flag is read after the yield: handlers run there may have flipped it.
    if (state_.Closed(shutter) != kFalse) {
        display_.Paint(ShutterShape(shutter), ColourOpen);
        port_.Output(OpenCode(state_.CommandBase, shutter));
        state_.Closed(shutter) = kFalse;
    } else {
        display_.Paint(ShutterShape(shutter), ColourClosed);
        port_.Output(CloseCode(state_.CommandBase, shutter));
        state_.Closed(shutter) = kTrue;
    }
}

void Shutters::AllOpen() {
    ToggleAll(kTrue, IndicatorShape(Indicator::AllCloseLastUsed),
              IndicatorShape(Indicator::AllOpenLastUsed));
}

void Shutters::AllClose() {
    ToggleAll(kFalse, IndicatorShape(Indicator::AllOpenLastUsed),
              IndicatorShape(Indicator::AllCloseLastUsed));
}

void Shutters::ToggleAll(Boolean forced, Shape goes_off, Shape goes_on) {
    // Forcing the flags first means every shutter gets its command, whatever
    // state it was taken to be in.
    state_.SetAllClosed(forced);
    display_.Paint(goes_off, IndicatorOff);
    display_.Paint(goes_on, IndicatorOn);
    for (int shutter = 1; shutter <= kShutterCount; ++shutter) {
        Toggle(shutter);
    }
}

}  // namespace kelvoria

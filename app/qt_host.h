#pragma once

#include "panel_ports.h"

namespace kelvoria {

// The yield: every window event already queued runs, nested, then it returns.
class QtEventPump : public EventPump {
public:
    void PumpEvents() override;
};

// Failures go to one message box and standard error, further ones met
// meanwhile to standard error only; the end is immediate.
class QtLifecycle : public Lifecycle {
public:
    void ReportFailure(const PanelFailure& failure,
                       const std::optional<PanelFailure>& aside) override;
    void ReportAside(const PanelFailure& failure) override;
    [[noreturn]] void EndProgram(int status) override;
};

}  // namespace kelvoria

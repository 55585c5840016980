#pragma once

#include "ending.h"
#include "panel_ports.h"

namespace kelvoria {

// The yield: every window event already queued runs, nested, then it returns.
class QtEventPump : public EventPump {
public:
    void PumpEvents() override;
};

// Failures go to one message box and standard error, further ones met
// meanwhile to standard error only; the end is immediate, through the
// program's one ending.
class QtLifecycle : public Lifecycle {
public:
    explicit QtLifecycle(Ending& ending) : ending_(ending) {}

    void ReportFailure(const PanelFailure& failure,
                       const std::optional<PanelFailure>& aside) override;
    void ReportAside(const PanelFailure& failure) override;
    [[noreturn]] void EndProgram(int status) override;

private:
    Ending& ending_;
};

// What the ending reaches in the program: standard error, the process's end,
// the application object's display connection and its main thread.
class QtEndingHost : public EndingHost {
public:
    void Say(std::string_view text) override;
    void Print(const QString& line) override;
    [[noreturn]] void EndProcess(int status) override;
    display_connection::Probe Connection() override;
    bool OnMainThread() override;
    bool ToMainThread(std::function<void()> task) override;
};

}  // namespace kelvoria

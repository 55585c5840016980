/*
 * Implements the scripted window, serial port, event pump, lifecycle and step observer that a
 * single Panel is built on. Each call appends a line to log and updates public fields that tests
 * inspect. The Panel gets the host itself for all four of its ports, and the host registers as its
 * runner's observer. Click turns a thrown ProgramEnded into a return value. Clicks queued with
 * Queue are fed back into the panel inside PumpEvents, so they run nested within the routine that
 * yielded. Hooks keyed by byte count or yield count let a test act at an exact moment.
 */
#include "scripted_host.h"

#include <algorithm>
#include <cstdio>

namespace kelvoria::testing {

// Two hex digits, zero-padded: 0x90 gives "0x90" and 7 gives "0x07".
std::string Hex(std::uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", byte);
    return text;
}

// Every shutter and indicator shape gets a starting fill here, so fill.at in ShuttersShowing finds
// each shape even before anything is painted.
ScriptedHost::ScriptedHost() : panel_(*this, *this, *this, *this) {
    panel_.runner().Observe(this);
    for (int s = 1; s <= kShutterCount; ++s) {
        fill[ShutterShape(s)] = ShutterStartFill;
    }
    for (int i = 0; i < kIndicatorCount; ++i) {
        fill[IndicatorShape(static_cast<Indicator>(i))] = IndicatorOff;
    }
}

void ScriptedHost::Load() {
    panel_.Load();
}

// Only ProgramEnded is caught; any other exception leaves through this call.
std::optional<int> ScriptedHost::Click(Control control) {
    try {
        panel_.Click(control);
    } catch (const ProgramEnded& ended) {
        return ended.status;
    }
    return std::nullopt;
}

void ScriptedHost::Queue(Control control, int times) {
    for (int i = 0; i < times; ++i) {
        queued_.push_back(control);
    }
}

// A multimap, so several hooks may share one count; equal keys keep their insertion order.
void ScriptedHost::AfterByte(std::size_t nth, std::function<void()> hook) {
    after_byte_.emplace(nth, std::move(hook));
}

void ScriptedHost::AtYield(int nth, std::function<void()> hook) {
    at_yield_.emplace(nth, std::move(hook));
}

// The check in Output compares nth with the successful writes so far plus one. A failed write adds
// no byte, so a retry fails again.
void ScriptedHost::FailWrite(std::size_t nth) {
    fail_write_ = nth;
}

void ScriptedHost::Paint(Shape shape, Colour colour) {
    fill[shape] = colour;
    char text[40];
    std::snprintf(text, sizeof text, "paint Shape%d %08x", ShapeNumber(shape), colour);
    log.emplace_back(text);
}

void ScriptedHost::AddExposureItem(std::string_view text) {
    items.emplace_back(text);
}

// -1 means nothing is selected and gives an empty string. at throws if Select named an item not
// yet added.
std::string ScriptedHost::ExposureText() const {
    return selected_ < 0 ? std::string() : items.at(static_cast<std::size_t>(selected_));
}

void ScriptedHost::MoveTo(float l, float t) {
    left = l;
    top = t;
}

void ScriptedHost::SetSettings(std::string_view s) {
    settings = s;
    log.push_back("settings " + settings);
}

void ScriptedHost::SetCommPort(std::int16_t port) {
    comm_port = port;
    log.push_back("commport " + std::to_string(port));
}

void ScriptedHost::SetPortOpen(bool open) {
    // The hook runs before open_ changes, so if it throws, the port stays closed and no "open"
    // line is logged.
    if (open && open_failure) {
        open_failure();
    }
    open_ = open;
    log.push_back(open ? "open" : "close");
}

void ScriptedHost::Output(std::uint8_t byte) {
    if (!open_) {
        throw PanelFailure(FailureCode::PortNotOpen, "scripted port");
    }
    if (fail_write_ && *fail_write_ == bytes.size() + 1) {
        throw PanelFailure(FailureCode::WriteFailed, "scripted: Input/output error");
    }
    bytes.push_back(byte);
    log.push_back("byte " + Hex(byte));
    // Hooks are copied out before any runs, so those a hook adds for the same count wait for a
    // later byte.
    auto [first, last] = after_byte_.equal_range(bytes.size());
    std::vector<std::function<void()>> hooks;
    for (auto it = first; it != last; ++it) {
        hooks.push_back(it->second);
    }
    for (auto& hook : hooks) {
        hook();
    }
}

// The count rises before the hooks run. Hooks placed by Plays queue clicks, and the loop below
// then handles those clicks in this same pump.
void ScriptedHost::PumpEvents() {
    ++yields;
    log.emplace_back("yield");
    auto [first, last] = at_yield_.equal_range(yields);
    std::vector<std::function<void()>> hooks;
    for (auto it = first; it != last; ++it) {
        hooks.push_back(it->second);
    }
    for (auto& hook : hooks) {
        hook();
    }
    ++pump_depth_;
    deepest_pump = std::max(deepest_pump, pump_depth_);
    // The destructor lowers the depth even when a queued click throws, for example ProgramEnded,
    // so deepest_pump stays true to the nesting.
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depth{pump_depth_};
    while (!queued_.empty()) {
        const Control next = queued_.front();
        queued_.pop_front();
        panel_.Click(next);
    }
}

void ScriptedHost::Waited(double limit) {
    char text[40];
    std::snprintf(text, sizeof text, "wait %.17g", limit);
    log.emplace_back(text);
    // DelayCounter holds 1 + 2 × passes, so a counter of 15 is recorded as 7 passes.
    wait_passes.push_back((state().DelayCounter - 1) / 2);
}

void ScriptedHost::Tested() {
    log.emplace_back("test");
}

void ScriptedHost::ReportFailure(const PanelFailure& failure,
                                 const std::optional<PanelFailure>& aside) {
    failures.push_back(failure.message());
    log.push_back("failure " + std::to_string(failure.number()));
    if (aside) {
        ReportAside(*aside);
    }
}

void ScriptedHost::ReportAside(const PanelFailure& failure) {
    asides.push_back(failure.message());
    log.push_back("aside " + std::to_string(failure.number()));
}

void ScriptedHost::EndProgram(int status) {
    log.push_back("end " + std::to_string(status));
    // Throwing means nothing after EndProgram runs; Click catches it and returns the status.
    throw ProgramEnded{status};
}

std::vector<int> ShuttersShowing(const ScriptedHost& host, Colour colour) {
    std::vector<int> shutters;
    for (int s = 1; s <= kShutterCount; ++s) {
        if (host.fill.at(ShutterShape(s)) == colour) {
            shutters.push_back(s);
        }
    }
    return shutters;
}

}  // namespace kelvoria::testing

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "scripted_host.h"

namespace kelvoria::testing {
namespace {

// A host whose close can fail and whose failure report can run something
// while it is up, as a signal read during the message box does.
class ClosingHost : public ScriptedHost {
public:
    void SetPortOpen(bool open) override {
        ScriptedHost::SetPortOpen(open);
        if (!open && close_fails) {
            throw PanelFailure(FailureCode::CloseFailed, "bytes still waiting");
        }
    }
    void ReportFailure(const PanelFailure& failure,
                       const std::optional<PanelFailure>& aside) override {
        ScriptedHost::ReportFailure(failure, aside);
        if (auto hook = std::exchange(during_report, nullptr)) {
            hook();
        }
    }
    bool close_fails = false;
    std::function<void()> during_report;
};

// The last n entries of the host's log.
std::vector<std::string> Tail(const ScriptedHost& host, std::size_t n) {
    return {host.log.end() - static_cast<std::ptrdiff_t>(n), host.log.end()};
}

TEST(Ending, EveryEndingClosesThePortOnceAndReportsAtMostOneFailure) {
    struct Case {
        const char* name;
        bool write_fails, close_fails, signal_during_report;
        int status;
        std::vector<std::string> tail;
    };
    const Case cases[] = {
        // The port is let go before the box, so it is free while the box is up.
        {"write fails", true, false, false, 1, {"close", "failure 1006", "end 1"}},
        // The close's own failure is said beside the one in the box, after
        // it, not in a second box nor before it.
        {"write and close fail",
         true,
         true,
         false,
         1,
         {"close", "failure 1006", "aside 1007", "end 1"}},
        // A signal read while the box is up ends with the failure's status.
        {"signal during the box", true, false, true, 1, {"close", "failure 1006", "end 1"}},
        {"END PROGRAM's close fails", false, true, false, 1, {"close", "failure 1007", "end 1"}},
        {"END PROGRAM", false, false, false, 0, {"close", "end 0"}},
    };
    for (const Case& c : cases) {
        ClosingHost host;
        host.Load();
        host.close_fails = c.close_fails;
        if (c.signal_during_report) {
            host.during_report = [&host] { host.panel().EndRequested(); };
        }
        if (c.write_fails) {
            host.FailWrite(1);
        }
        EXPECT_EQ(host.Click(c.write_fails ? ShutterControl(4) : Control::ENDPROGRAM), c.status)
            << c.name;
        EXPECT_EQ(Tail(host, c.tail.size()), c.tail) << c.name;
        EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "close"), 1) << c.name;
        EXPECT_FALSE(host.PortOpen()) << c.name;
        EXPECT_LE(host.failures.size(), 1u) << c.name;
    }
}

TEST(Ending, ARequestReadInARoutinesYieldEndsItThereWithStatusZero) {
    ScriptedHost host;
    host.Load();
    std::size_t sent_when_asked = 0;
    host.AtYield(3, [&host, &sent_when_asked] {
        sent_when_asked = host.bytes.size();
        host.panel().EndRequested();
    });
    EXPECT_EQ(host.Click(Control::ROUTINE1), 0);
    // Nothing of the routine resumes: no stop mark, no further toggle.
    EXPECT_EQ(host.bytes.size(), sent_when_asked);
    EXPECT_GT(sent_when_asked, 0u);
    EXPECT_EQ(Tail(host, 2), (std::vector<std::string>{"close", "end 0"}));
    EXPECT_TRUE(host.failures.empty());
}

}  // namespace
}  // namespace kelvoria::testing

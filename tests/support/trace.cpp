/*
 * Expands the compact rows of an expected trace into the exact lines ScriptedHost logs, then plays
 * a click against a host and compares. Expander reads one row at a time by recursive descent. It
 * emits lines into the Trace and records which row each line came from. Yields are numbered across
 * all rows, so a click written in braces is tied to the nth yield of the whole trace. Plays turns
 * those clicks into AtYield hooks, offset by the host's yields so far, then clicks and compares
 * the new slice of the log. Count and FlagsOpen summarize a host afterwards.
 */
#include "trace.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace kelvoria::testing {

namespace {

// Written out here rather than taken from the project, so that a wrong code or
// colour in the project shows up as a difference.
constexpr int kOpenCode[] = {0, 0x80, 0x82, 0x84, 0x90, 0x92, 0x94};
// Written as Paint logs them, eight hex digits each.
constexpr const char* kYellow = "0000ffff";
constexpr const char* kBlack = "00000000";
constexpr const char* kRed = "000000ff";
constexpr const char* kWhite = "00ffffff";

const std::map<std::string, Control>& Controls() {
    // Built once, on first use. Each shutter button is added under its bank's button name. emplace
    // leaves a fixed name in place if a button name repeats it.
    static const std::map<std::string, Control> controls = [] {
        std::map<std::string, Control> named = {
            {"ROUTINE1", Control::ROUTINE1},     {"ROUTINE2", Control::ROUTINE2},
            {"ROUTINE3", Control::ROUTINE3},     {"ROUTINE4", Control::ROUTINE4},
            {"ROUTINE5", Control::ROUTINE5},     {"ExposureSel", Control::ExposureSel},
            {"ENDPROGRAM", Control::ENDPROGRAM},
        };
        for (int s = 1; s <= kShutterCount; ++s) {
            named.emplace(Bank(s).button_name, ShutterControl(s));
        }
        return named;
    }();
    return controls;
}

class Expander {
public:
    Expander(const Limits& limits, Trace& out) : limits_(limits), out_(out) {}

    // The position resets for each row but yields_ does not, so yield numbers run on across rows.
    // Text left after the list is an error.
    void Row(const std::string& text, std::size_t row) {
        text_ = text;
        at_ = 0;
        row_ = row;
        List();
        Skip();
        if (at_ != text_.size()) {
            Fail("unexpected text");
        }
    }

private:
    void List() {
        for (;;) {
            Act();
            Skip();
            if (!Take(',')) {
                return;
            }
        }
    }

    void Act() {
        const std::string word = Word();
        if (word == "open" || word == "close") {
            const int shutter = Shutter();
            // Shutter 3's toggle emits its yield, and any braced clicks that follow the number,
            // before the paint and byte lines.
            if (shutter == 3) {
                Yield();
            }
            const bool opens = word == "open";
            Paint(shutter, opens ? kYellow : kBlack);
            // kOpenCode is indexed by shutter, 1 to 6. A close code is the open code plus one, so
            // "close 2" gives byte 0x83.
            Byte(kOpenCode[shutter] + (opens ? 0 : 1));
        } else if (word == "yield") {
            Yield();
        } else if (word == "wait") {
            const std::string limit = Word();
            // A name from the limits wins over a number. Otherwise stod reads the word and throws
            // std::invalid_argument if it is not one. Printing with %.17g, as Waited does, makes
            // the two texts equal exactly.
            const auto named = limits_.find(limit);
            char text[40];
            std::snprintf(text, sizeof text, "wait %.17g",
                          named != limits_.end() ? named->second : std::stod(limit));
            Emit(text);
        } else if (word == "test") {
            Emit("test");
        } else if (word == "mark") {
            Byte(0x47);
        } else if (word == "endcode") {
            Byte(0x87);
        } else if (word == "on" || word == "off" || word == "black") {
            // Unlike open and close, the shape number is not checked against a range.
            const int shape = Number();
            Paint(shape, word == "on" ? kRed : word == "off" ? kWhite : kBlack);
        } else if (word == "stop") {
            Byte(0x47);
            // Shutter numbers double as shape numbers here, as they do in open and close.
            for (int shutter = 1; shutter <= kShutterCount; ++shutter) {
                Paint(shutter, kBlack);
            }
        } else {
            Fail("unknown act \"" + word + "\"");
        }
    }

    // A yield, and the clicks written after it that it handles.
    void Yield() {
        // Clicks are recorded against this yield's number, and their acts are emitted right after
        // it, since the host handles them inside that PumpEvents. "{X:}" with no acts is allowed,
        // because '}' may follow ':' directly.
        Emit("yield");
        const int nth = ++yields_;
        for (Skip(); Take('{'); Skip()) {
            const auto control = Controls().find(Word());
            if (control == Controls().end()) {
                Fail("unknown control");
            }
            out_.clicks.emplace_back(nth, control->second);
            Skip();
            if (!Take(':')) {
                Fail("expected ':'");
            }
            Skip();
            if (!Take('}')) {
                List();
                Skip();
                if (!Take('}')) {
                    Fail("expected '}'");
                }
            }
        }
    }

    void Paint(int shape, const char* colour) {
        Emit("paint Shape" + std::to_string(shape) + " " + colour);
    }
    void Byte(int code) { Emit("byte " + Hex(static_cast<std::uint8_t>(code))); }
    void Emit(std::string line) {
        out_.lines.push_back(std::move(line));
        out_.row_of_line.push_back(row_);
    }

    // Letters, digits, '/' and '.' make up a word, so "7500000" or "1.5" reads as one word, while
    // a sign stops it.
    std::string Word() {
        Skip();
        const std::size_t from = at_;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) ||
                                      text_[at_] == '/' || text_[at_] == '.')) {
            ++at_;
        }
        if (at_ == from) {
            Fail("expected a word");
        }
        return text_.substr(from, at_ - from);
    }
    int Number() {
        const std::string word = Word();
        if (!std::all_of(word.begin(), word.end(), ::isdigit)) {
            Fail("expected a number");
        }
        return std::stoi(word);
    }
    int Shutter() {
        const int n = Number();
        if (n < 1 || n > 6) {
            Fail("no shutter " + std::to_string(n));
        }
        return n;
    }
    void Skip() {
        while (at_ < text_.size() && text_[at_] == ' ') {
            ++at_;
        }
    }
    bool Take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // The column is at_, counted from 0.
    [[noreturn]] void Fail(const std::string& why) const {
        throw std::invalid_argument(why + " at column " + std::to_string(at_) + " of \"" + text_ +
                                    "\"");
    }

    const Limits& limits_;
    Trace& out_;
    std::string text_;
    std::size_t at_ = 0;
    std::size_t row_ = 0;
    int yields_ = 0;
};

}  // namespace

// row_of_line never decreases, because rows are expanded in order, so both lower_bounds are valid.
// With {0,0,1,2,2}, rows [1,2) give lines {2,3}; a row that emits nothing gives an empty range.
std::pair<std::size_t, std::size_t> Trace::LinesOf(std::size_t first, std::size_t last) const {
    const auto begin = std::lower_bound(row_of_line.begin(), row_of_line.end(), first);
    const auto end = std::lower_bound(row_of_line.begin(), row_of_line.end(), last);
    return {static_cast<std::size_t>(begin - row_of_line.begin()),
            static_cast<std::size_t>(end - row_of_line.begin())};
}

Trace Expand(const std::vector<std::string>& rows, const Limits& limits) {
    Trace trace;
    // Rows are kept so that Plays can quote the row a differing line came from.
    trace.rows = rows;
    Expander expander(limits, trace);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        expander.Row(rows[row], row);
    }
    return trace;
}

::testing::AssertionResult Plays(ScriptedHost& host, Control control, const Trace& expected) {
    // Both counts are taken before anything runs. The log slice then starts here, and trace yield
    // 1 becomes the host's yields_before + 1.
    const std::size_t start = host.log.size();
    const int yields_before = host.yields;
    for (const auto& [nth, click] : expected.clicks) {
        host.AtYield(yields_before + nth, [&host, click = click] { host.Queue(click); });
    }
    // The exit status is ignored; a run that ends the program is still compared line by line.
    host.Click(control);
    const std::vector<std::string> got(host.log.begin() + static_cast<long>(start), host.log.end());
    const auto& want = expected.lines;
    // mismatch over both ranges stops at the shorter one, so same is the length of the common
    // prefix. Success needs both ranges to match in full.
    const std::size_t same = static_cast<std::size_t>(
        std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin());
    if (same == got.size() && same == want.size()) {
        return ::testing::AssertionSuccess();
    }
    std::ostringstream why;
    why << "the trace differs at line " << same + 1 << " of " << want.size() << " expected ("
        << got.size() << " logged)";
    // A row can be named only when the expected trace has a line at that point, not when the log
    // ran longer.
    if (same < want.size()) {
        const std::size_t row = expected.row_of_line[same];
        why << ", in row " << row + 1 << " \"" << expected.rows[row] << "\"";
    }
    why << "\n  expected: " << (same < want.size() ? want[same] : "(nothing more)")
        << "\n  logged:   " << (same < got.size() ? got[same] : "(nothing more)")
        << "\n  logged before it:";
    // Up to six logged lines before the difference are shown for context.
    for (std::size_t i = same > 6 ? same - 6 : 0; i < same; ++i) {
        why << " " << got[i] << ";";
    }
    return ::testing::AssertionFailure() << why.str();
}

std::vector<int> FlagsOpen(ScriptedHost& host) {
    std::vector<int> open;
    for (int s = 1; s <= kShutterCount; ++s) {
        if (host.state().Closed(s) == kFalse) {
            open.push_back(s);
        }
    }
    return open;
}

Totals Count(const ScriptedHost& host, std::size_t begin, std::size_t end) {
    Totals totals;
    // Waits before begin are counted so that wait indexes wait_passes in step with the log. Waited
    // pushes one entry for each "wait" line.
    const auto waits_before =
        std::count_if(host.log.begin(), host.log.begin() + static_cast<long>(begin),
                      [](const std::string& l) { return l.rfind("wait ", 0) == 0; });
    std::size_t wait = static_cast<std::size_t>(waits_before);
    for (std::size_t i = begin; i < end; ++i) {
        const std::string& line = host.log.at(i);
        if (line.rfind("wait ", 0) == 0) {
            ++totals.waits;
            totals.passes += host.wait_passes.at(wait++);
        } else if (line == "yield") {
            ++totals.yields;
        } else if (line == "test") {
            ++totals.tests;
        } else if (line.rfind("byte ", 0) == 0 && line != "byte 0x47" && line != "byte 0x87") {
            ++totals.toggles;
            if (line == "byte 0x84" || line == "byte 0x85") {
                ++totals.shutter3_toggles;
            }
        }
    }
    return totals;
}

}  // namespace kelvoria::testing

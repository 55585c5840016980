#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "scripted_host.h"

namespace kelvoria::testing {

// An expected trace: the lines the scripted host logs, written compactly as
// rows of acts separated by commas, much as the routines are described:
//
//   open n, close n   a toggle of shutter n that opens (closes) it: paint Shape n
//                     yellow (black), then its open (close) code; shutter 3's
//                     toggle yields first
//   yield             PumpEvents
//   wait L            a wait counting to L, a number or a name from the limits
//   test              a test of the running flag
//   mark, endcode     the bytes 0x47 and 0x87
//   on n, off n       Shape n painted red (white)
//   black n           Shape n painted black
//   stop              the stop path: mark, then every shutter black
//
// A yield, or a toggle of shutter 3, may be followed by {CONTROL: acts}: a
// click on CONTROL handled in that yield and what it does, nested. Several
// such clicks are handled in the order written.
struct Trace {
    std::vector<std::string> rows;
    std::vector<std::string> lines;
    std::vector<std::size_t> row_of_line;
    // Clicks queued so that the nth yield of the trace (counted from 1) handles them.
    std::vector<std::pair<int, Control>> clicks;

    // The lines [begin, end) that rows [first, last) expand to.
    std::pair<std::size_t, std::size_t> LinesOf(std::size_t first, std::size_t last) const;
};

using Limits = std::map<std::string, double>;

// Throws std::invalid_argument on a row it cannot read.
Trace Expand(const std::vector<std::string>& rows, const Limits& limits = {});

// Clicks control and compares everything the host logs meanwhile with the
// expected trace, queueing the clicks the trace names inside its yields.
::testing::AssertionResult Plays(ScriptedHost& host, Control control, const Trace& expected);

// What a stretch of the host's log holds.
struct Totals {
    int waits = 0;
    double passes = 0;  // as counted by DelayCounter
    int yields = 0;     // every PumpEvents, those of shutter 3's toggles included
    int tests = 0;
    int toggles = 0;
    int shutter3_toggles = 0;
};
Totals Count(const ScriptedHost& host, std::size_t begin, std::size_t end);

// The shutters, 1 to 6, whose flag is False: the ones the panel holds open.
std::vector<int> FlagsOpen(ScriptedHost& host);

}  // namespace kelvoria::testing

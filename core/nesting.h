#pragma once

namespace kelvoria {

// Counts one level of nesting for as long as it is in scope, also when a
// failure unwinds through it: the panel's bounds on suspended handlers
// (routine runs, shutter 3's yields) are read from such counts.
class NestingLevel {
public:
    explicit NestingLevel(int& depth) : depth_(depth) { ++depth_; }
    ~NestingLevel() { --depth_; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    int& depth_;
};

}  // namespace kelvoria

#include <gtest/gtest.h>

#include "command_codes.h"
#include "failure.h"

namespace kelvoria {
namespace {

TEST(CommandCodes, EveryByteDecodesBackAndCodesOutsideAByteFail) {
    for (int shutter = 1; shutter <= 6; ++shutter) {
        EXPECT_EQ(DescribeByte(OpenCode(128, shutter)),
                  "shutter " + std::to_string(shutter) + " open");
        EXPECT_EQ(DescribeByte(CloseCode(128, shutter)),
                  "shutter " + std::to_string(shutter) + " close");
    }
    EXPECT_EQ(OpenCode(128, 4), 0x90);
    EXPECT_EQ(Routine2EndCode(128), 135);
    EXPECT_EQ(DescribeByte(0x47), "cycle mark");
    EXPECT_EQ(DescribeByte(0x87), "routine 2 end");
    EXPECT_EQ(DescribeByte(0x86), "unexpected byte 0x86");
    EXPECT_THROW(CloseCode(250, 6), PanelFailure);
}

// The highest code a command base may reach is 255, the last a byte holds:
// shutter 6's close from base 234 is sent, from 235 it is a failure.
TEST(CommandCodes, TheLastCodeInAByteIsSentAndTheNextFails) {
    EXPECT_EQ(CloseCode(234, 6), 255);
    EXPECT_EQ(OpenCode(235, 6), 255);
    EXPECT_THROW(CloseCode(235, 6), PanelFailure);
    EXPECT_THROW(OpenCode(236, 6), PanelFailure);
}

}  // namespace
}  // namespace kelvoria

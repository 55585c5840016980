// Prints, as shell assignments, what the end-to-end and Wine tests need of the
// program's own tables: each button's centre and each circle's, in the main
// window's pixels at 96 dots per inch, which circle each indicator is, and the
// bytes the line may carry. The
// tests read these instead of writing the bank out again; what they expect on
// the line they still write out themselves.
#include <cstdio>
#include <string>

#include "bank.h"
#include "command_codes.h"
#include "form1_layout.h"
#include "shapes.h"

namespace {

using namespace kelvoria;

std::string Centre(Control control) {
    for (const layout::ButtonPlace& b : layout::kButtons) {
        if (b.control == control) {
            return std::to_string(layout::Px(b.left) + layout::Px(b.width) / 2) + " " +
                   std::to_string(layout::Px(b.top) + layout::Px(b.height) / 2);
        }
    }
    return "";
}

std::string Centre(const layout::CirclePlace& c) {
    return std::to_string(layout::Px(c.left) + layout::Px(c.width) / 2) + " " +
           std::to_string(layout::Px(c.top) + layout::Px(c.height) / 2);
}

std::string Hex(unsigned code) {
    char text[8];
    std::snprintf(text, sizeof text, "%02x", code);
    return text;
}

}  // namespace

int main() {
    std::string shutters = "SHUTTER=(\"\"";
    std::string open_codes = "OPEN_CODE=(\"\"";
    std::string close_codes = "CLOSE_CODE=(\"\"";
    std::string line_codes = Hex(CycleMark) + "|" + Hex(Routine2EndCode(kStandardCommandBase));
    for (int s = 1; s <= kShutterCount; ++s) {
        shutters += " \"" + Centre(ShutterControl(s)) + "\"";
        const std::string open = Hex(OpenCode(kStandardCommandBase, s));
        const std::string close = Hex(CloseCode(kStandardCommandBase, s));
        open_codes += " " + open;
        close_codes += " " + close;
        line_codes += "|" + open + "|" + close;
    }
    std::printf("SHUTTER_COUNT=%d\n", kShutterCount);
    std::printf("%s)\n", shutters.c_str());
    std::printf("ROUTINE=(\"\" \"%s\" \"%s\" \"%s\")\n", Centre(Control::ROUTINE1).c_str(),
                Centre(Control::ROUTINE2).c_str(), Centre(Control::ROUTINE3).c_str());
    std::printf("ALL_OPEN=\"%s\"\n", Centre(AllOpen).c_str());
    std::printf("ALL_CLOSE=\"%s\"\n", Centre(AllClose).c_str());
    std::printf("END_PROGRAM=\"%s\"\n", Centre(Control::ENDPROGRAM).c_str());
    std::printf("EXPOSURE_LIST=\"%s\"\n", Centre(Control::ExposureSel).c_str());
    // The circles by their number on the form: the shutters', then the indicators'.
    std::string shapes = "SHAPE=(\"\"";
    for (int n = 1; n <= kShapeCount; ++n) {
        for (const layout::CirclePlace& c : layout::kCircles) {
            if (ShapeNumber(c.shape) == n) {
                shapes += " \"" + Centre(c) + "\"";
            }
        }
    }
    std::printf("%s)\n", shapes.c_str());
    // Which of those circles each indicator is: routines 1 to 3 running, ALL
    // OPEN and ALL CLOSE last used.
    std::printf("INDICATOR_ROUTINE=(\"\" %d %d %d)\n",
                ShapeNumber(IndicatorShape(Indicator::Routine1Running)),
                ShapeNumber(IndicatorShape(Indicator::Routine2Running)),
                ShapeNumber(IndicatorShape(Indicator::Routine3Running)));
    std::printf("INDICATOR_ALL_OPEN=%d\n", ShapeNumber(IndicatorShape(Indicator::AllOpenLastUsed)));
    std::printf("INDICATOR_ALL_CLOSE=%d\n",
                ShapeNumber(IndicatorShape(Indicator::AllCloseLastUsed)));
    std::printf("%s)\n%s)\n", open_codes.c_str(), close_codes.c_str());
    std::printf("LINE_CODES='%s'\n", line_codes.c_str());
    return 0;
}

#include "command_line.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "voice.h"

namespace kelvoria {

namespace {

constexpr const char* kHelp =
    "Usage: kelvoria-shutter-display [--help | --version]\n"
    "Control panel for a bank of six optical shutters on serial port 1.\n"
    "\n"
    "  -h, --help   print this help and end\n"
    "  --version    print the version and end\n"
    "\n"
    "Qt's own options, such as -platform NAME, are accepted.\n"
    "\n"
    "Environment:\n"
    "  KELVORIA_PORT1    the device for serial port 1 (default /dev/ttyS0)\n"
    "  KELVORIA_DRIVE_C  the folder that stands for C:, where the start-up sound\n"
    "                    is looked for (default: the home folder)\n"
    "\n"
    "See kelvoria-shutter-display(1).\n";

int Print(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::perror("kelvoria-shutter-display: standard output");
        return 1;
    }
    return 0;
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0) {
            break;
        }
        if (std::strcmp(arg, "--version") == 0) {
            return Print("kelvoria-shutter-display (" KELVORIA_APP_NAME ") " KELVORIA_SHORT_VERSION
                         "\n");
        }
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            return Print(kHelp);
        }
    }
    return std::nullopt;
}

std::optional<int> RefuseLeftovers(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") != 0) {
            Say(std::string("the panel takes no argument \"") + argv[i] +
                "\" (kelvoria-shutter-display --help lists those it takes)");
            return 2;
        }
    }
    return std::nullopt;
}

}  // namespace kelvoria

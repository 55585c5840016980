#include "command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

// Printed in full, or said on standard error with status 1: a full disk or
// a closed output must not pass for an answer.
int Print(const std::string& text) {
    errno = 0;
    const bool written = std::fputs(text.c_str(), stdout) >= 0;
    const int write_error = errno;
    if (std::fflush(stdout) != 0 || !written || std::ferror(stdout)) {
        const int error = errno != 0 ? errno : write_error;
        Say(std::string("standard output: ") +
            (error != 0 ? std::strerror(error) : "the answer could not be written"));
        return 1;
    }
    return 0;
}

// Qt's own options that the application object takes, with one or two dashes:
// those followed by a value, and those that stand alone.
constexpr std::string_view kQtValueOptions[] = {"platform",        "platformpluginpath",
                                                "platformtheme",   "plugin",
                                                "qwindowgeometry", "geometry",
                                                "qwindowtitle",    "title",
                                                "qwindowicon",     "icon",
                                                "display",         "name",
                                                "session",         "style",
                                                "stylesheet"};
constexpr std::string_view kQtFlagOptions[] = {"reverse", "widgetcount", "nograb",
                                               "dograb",  "sync",        "testability"};
constexpr std::string_view kQtJoinedOptions[] = {"qmljsdebugger=", "style=", "stylesheet="};

// How many arguments a Qt option at argv[i] takes up, itself included; 0
// when it is not one of Qt's.
int QtOptionLength(int argc, char* argv[], int i) {
    std::string_view arg = argv[i];
    if (arg.size() < 2 || arg[0] != '-') {
        return 0;
    }
    arg.remove_prefix(arg.rfind("--", 0) == 0 ? 2 : 1);
    for (const std::string_view option : kQtValueOptions) {
        if (arg == option) {
            return i + 1 < argc ? 2 : 1;
        }
    }
    for (const std::string_view option : kQtFlagOptions) {
        if (arg == option) {
            return 1;
        }
    }
    for (const std::string_view option : kQtJoinedOptions) {
        if (arg.rfind(option, 0) == 0) {
            return 1;
        }
    }
    return 0;
}

// One line naming every argument given, and status 2.
int Refuse(const std::vector<std::string_view>& refused) {
    std::string named;
    for (const std::string_view arg : refused) {
        named += (named.empty() ? "\"" : ", \"") + std::string(arg) + "\"";
    }
    Say(std::string(refused.size() == 1 ? "the panel takes no argument "
                                        : "the panel takes no arguments ") +
        named + " (kelvoria-shutter-display --help lists those it takes)");
    return 2;
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, char* argv[]) {
    const char* answer = nullptr;
    std::vector<std::string_view> others;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0) {
            // Nothing after it is an option of the panel's: an answer asked
            // for before it still refuses what follows.
            for (++i; answer && i < argc; ++i) {
                others.emplace_back(argv[i]);
            }
            break;
        }
        if (std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "--help") == 0 ||
            std::strcmp(arg, "-h") == 0) {
            if (!answer) {
                answer = arg;
            }
            continue;
        }
        if (const int length = QtOptionLength(argc, argv, i)) {
            i += length - 1;
            continue;
        }
        others.emplace_back(arg);
    }
    if (!answer) {
        return std::nullopt;
    }
    if (!others.empty()) {
        return Refuse(others);
    }
    if (std::strcmp(answer, "--version") == 0) {
        return Print("kelvoria-shutter-display (" KELVORIA_APP_NAME ") " KELVORIA_SHORT_VERSION
                     "\n");
    }
    return Print(kHelp);
}

std::optional<int> RefuseLeftovers(int argc, char* argv[]) {
    std::vector<std::string_view> refused;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") != 0) {
            refused.emplace_back(argv[i]);
        }
    }
    if (refused.empty()) {
        return std::nullopt;
    }
    return Refuse(refused);
}

}  // namespace kelvoria

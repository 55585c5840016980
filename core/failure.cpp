/*
 * Gives each failure code its fixed sentence for the operator, and builds the text a PanelFailure
 * carries. That text is the sentence, then any detail in parentheses. message() puts it after
 * "Error" and the code's number.
 */
#include "failure.h"

namespace kelvoria {

const char* FailureText(FailureCode code) {
    // Every enumerator has a case, so the line after the switch is reached only by a value cast
    // from an int that names none of them.
    switch (code) {
        case FailureCode::PortMissing:
            return "Serial port 1 does not exist";
        case FailureCode::PortInUse:
            return "Serial port 1 is in use by another program";
        case FailureCode::NotASerialLine:
            return "The device given for serial port 1 is not a serial line";
        case FailureCode::PortOpenFailed:
            return "Serial port 1 could not be opened";
        case FailureCode::PortSettingsRejected:
            return "Serial port 1 refused the line settings";
        case FailureCode::WriteFailed:
            return "A command could not be written to serial port 1";
        case FailureCode::CloseFailed:
            return "Serial port 1 could not be closed cleanly";
        case FailureCode::PortNotOpen:
            return "Serial port 1 is not open";
        case FailureCode::PortNoPermission:
            return "No permission to use serial port 1";
        case FailureCode::PortStaleLock:
            return "Serial port 1 is locked by a lock file that no running program holds";
        case FailureCode::PortPathTooLong:
            return "The path given for serial port 1 is too long for its lock file";
        case FailureCode::ControllerStalled:
            return "The controller has stopped accepting commands";
        case FailureCode::LockFileFailed:
            return "The lock file for serial port 1 could not be made";
        case FailureCode::NotANumber:
            return "The exposure is not a number";
        case FailureCode::CodeOverflow:
            return "A command code is outside 0 to 255";
        case FailureCode::FloatingPointFault:
            return "A delay count left the range of numbers";
        case FailureCode::NoDisplay:
            return "No display is available";
        case FailureCode::DisplayLost:
            return "The connection to the display was lost";
        case FailureCode::Internal:
            return "The panel met an error it did not expect";
        case FailureCode::SystemLimit:
            return "The system gives the panel too few threads or open files";
    }
    return "Unknown failure";
}

namespace {
// An empty detail leaves the sentence alone. CodeOverflow with "code 270" gives "A command code is
// outside 0 to 255 (code 270)".
std::string Describe(FailureCode code, const std::string& detail) {
    std::string text = FailureText(code);
    if (!detail.empty()) {
        text += " (" + detail + ")";
    }
    return text;
}
}  // namespace

// The full text goes to runtime_error, so what() and description() both return it. Only the code
// is kept separately.
PanelFailure::PanelFailure(FailureCode code, const std::string& detail)
    : std::runtime_error(Describe(code, detail)), code_(code) {}

// For that failure this gives "Error 2002: A command code is outside 0 to 255 (code 270)".
std::string PanelFailure::message() const {
    return "Error " + std::to_string(number()) + ": " + description();
}

}  // namespace kelvoria

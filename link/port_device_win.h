#pragma once

#include <QString>
#include <memory>

#include "failure.h"

// What a COM port's name stands for on Windows, and why an open was refused,
// told from the system's own answer rather than the serial library's summary.
namespace kelvoria::port_device_win {

// The failure for a name ComPortName refuses.
PanelFailure NotAComPort(const QString& given);

// The failure for a port the serial library could not open: no such port,
// held by another program, or no access for this user, each with the fix.
// library_error is the library's text, kept as the detail.
PanelFailure DescribeRefusal(const QString& shown, const QString& library_error);

// Takes the port for this panel alone until the returned claim is released:
// a named object per port, which another panel finds taken (PanelFailure
// PortInUse). Windows' own serial driver refuses a second open as well, but
// not every driver does (Wine's does not), and the driver cannot say which
// program holds the port.
// port is a name ComPortName gave.
std::shared_ptr<void> ClaimPort(const QString& port);

}  // namespace kelvoria::port_device_win

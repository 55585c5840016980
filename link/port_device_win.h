#pragma once

#include <QString>

#include "failure.h"

// What a COM port's name stands for on Windows, and why an open was refused,
// told from the system's own answer rather than the serial library's summary.
namespace kelvoria::port_device_win {

// The failure for a port the serial library could not open: no such port,
// held by another program, or no access for this user, each with the fix.
// library_error is the library's text, kept as the detail.
PanelFailure DescribeRefusal(const QString& shown, const QString& library_error);

}  // namespace kelvoria::port_device_win

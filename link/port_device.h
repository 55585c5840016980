#pragma once

#include <QString>

#include "failure.h"

// What a port's device says when an open is refused, told from the system's
// own answer rather than the serial library's summary. One file per system
// (port_device_unix.cpp, port_device_win.cpp); what only one system has sits
// in its own header beside this one: port_device_unix.h (device numbers and
// lock files), port_device_win.h (a COM port's name and its claim).
namespace kelvoria::port_device {

// The failure for a port the serial library refused to open: no access for
// this user, held by another program (named where the system can tell
// which), or, on Windows, no such port; each with the fix. shown is the port
// as the messages name it, opened the name handed to the serial library, and
// library_error the library's text, kept as the detail where it says more.
PanelFailure DescribeRefusal(const QString& shown, const QString& opened,
                             const QString& library_error);

}  // namespace kelvoria::port_device

#pragma once

#include <QString>
#include <memory>

#include "failure.h"
#include "port_device.h"

// What only Windows has of a port: the failure for a name that is no COM
// port's, and the claim that holds a COM port for this panel alone.
namespace kelvoria::port_device {

// The failure for a name ComPortName refuses.
PanelFailure NotAComPort(const QString& given);

// Takes the port for this panel alone until the returned claim is released:
// a named object per port, which another panel finds taken (PanelFailure
// PortInUse). Windows' own serial driver refuses a second open as well, but
// not every driver does (Wine's does not), and the driver cannot say which
// program holds the port.
// port is a name ComPortName gave.
std::shared_ptr<void> ClaimPort(const QString& port);

}  // namespace kelvoria::port_device

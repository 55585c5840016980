#pragma once

#include <QString>

// How a COM port's name is written for the system, as text alone: no call
// to the system, so the rules can be tried on any host.
namespace kelvoria::port_name_win {

// The name the system opens: COM10 and above exist only in the device
// namespace, and COM1 to COM9 are there too. A name already in it is kept.
QString SystemName(const QString& name);

// The name of the claim that holds a port for one panel: one per port,
// however it was written (COM1, com1, \\.\COM1).
QString ClaimName(const QString& shown);

}  // namespace kelvoria::port_name_win

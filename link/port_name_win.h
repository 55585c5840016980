#pragma once

#include <QString>
#include <optional>

// How a COM port's name is read and written on Windows, as text alone: no
// call to the system, so the rules can be tried on any host.
namespace kelvoria::port_name_win {

// The COM port a name given for port 1 stands for, as the system resolves
// it, in the one spelling the panel opens and claims ("COM1"): case,
// surrounding spaces, the device-namespace prefix (\\.\ or //./) and a
// trailing colon do not make another port. Nothing for a name that is not a
// COM port (a Unix path, a file), which is refused before anything is opened.
std::optional<QString> ComPortName(const QString& given);

// The name the system opens for a port ComPortName gave: COM10 and above
// exist only in the device namespace, and COM1 to COM9 are there too.
QString SystemName(const QString& port);

// The name of the claim that holds a port ComPortName gave for one panel.
QString ClaimName(const QString& port);

}  // namespace kelvoria::port_name_win

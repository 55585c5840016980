#include "port_device_win.h"

#include <windows.h>

#include <string>

#include "port_name_win.h"

namespace kelvoria::port_device {

namespace {

// The system's answer to opening the port as the panel does (reading and
// writing, shared with no one), or 0 when that now succeeds.
DWORD TryOpen(const std::wstring& name, DWORD access) {
    const HANDLE handle =
        ::CreateFileW(name.c_str(), access, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return ::GetLastError();
    }
    ::CloseHandle(handle);
    return 0;
}

PanelFailure Failure(FailureCode code, const QString& shown, const QString& text) {
    return PanelFailure(code, (shown + ": " + text).toStdString());
}

PanelFailure HeldByAnother(const QString& shown, const QString& library_error) {
    return Failure(FailureCode::PortInUse, shown,
                   QStringLiteral("another program holds it (%1); end that program, or name "
                                  "another port with KELVORIA_PORT1")
                       .arg(library_error));
}

constexpr auto kPortFix =
    "Device Manager lists this PC's serial ports under \"Ports (COM & LPT)\"; name the "
    "controller's port with KELVORIA_PORT1, for instance KELVORIA_PORT1=COM3";

}  // namespace

PanelFailure NotAComPort(const QString& given) {
    return Failure(FailureCode::PortMissing, QLatin1Char('"') + given + QLatin1Char('"'),
                   QStringLiteral("not the name of a COM port, so it was not opened. %1")
                       .arg(QString::fromLatin1(kPortFix)));
}

// Any refusal but a device that is no serial line: no such port, held by
// another program, or no access for this user.
PanelFailure DescribeRefusal(const QString& shown, const QString& opened,
                             const QString& library_error) {
    const std::wstring name = port_name_win::SystemName(opened).toStdWString();
    switch (const DWORD error = TryOpen(name, GENERIC_READ | GENERIC_WRITE)) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            return Failure(FailureCode::PortMissing, shown,
                           QStringLiteral("no such port on this PC (%1). %2")
                               .arg(library_error, QString::fromLatin1(kPortFix)));
        case ERROR_SHARING_VIOLATION:
            return HeldByAnother(shown, library_error);
        case ERROR_ACCESS_DENIED:
            // A serial port is opened by one program at a time, and Windows
            // refuses a second open of any kind. Opening it without asking for
            // any access tells that apart from this user lacking the right.
            if (TryOpen(name, 0) == ERROR_ACCESS_DENIED) {
                return HeldByAnother(shown, library_error);
            }
            return Failure(FailureCode::PortNoPermission, shown,
                           QStringLiteral("access denied (%1): ask an administrator for the "
                                          "right to use this port")
                               .arg(library_error));
        case 0:
            // The port itself opens: what failed was setting it up for the line.
            return Failure(FailureCode::PortOpenFailed, shown,
                           QStringLiteral("it opens, but could not be set up for the line (%1)")
                               .arg(library_error));
        default:
            return Failure(FailureCode::PortOpenFailed, shown,
                           QStringLiteral("%1 (system error %2)").arg(library_error).arg(error));
    }
}

std::shared_ptr<void> ClaimPort(const QString& port) {
    const std::wstring name = port_name_win::ClaimName(port).toStdWString();
    const HANDLE claim = ::CreateMutexW(nullptr, FALSE, name.c_str());
    if (!claim) {
        return nullptr;  // no claim to be had: the driver's own refusal stands
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(claim);
        throw Failure(FailureCode::PortInUse, port,
                      QStringLiteral("another Kelvoria Shutter Display holds it; end that one "
                                     "first"));
    }
    return std::shared_ptr<void>(claim, [](void* handle) { ::CloseHandle(handle); });
}

}  // namespace kelvoria::port_device

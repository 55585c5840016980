#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>

#include "failure.h"

// What a port path names on a Unix host, read the way the serial library
// reads it: which device it is, whether that is a serial line, the lock file
// that guards it and why an open was refused. Paths are bytes, as the system
// takes them.
namespace kelvoria::port_device {

// A bare name such as ttyUSB0 or pts/3 is taken in /dev, as the serial
// library does when it opens it; anything starting with /, ./ or ../ as given.
QByteArray SystemPath(const QByteArray& name);

// Why a character device with these numbers is not a serial line (the
// controlling terminal, a console, a pseudo-terminal's multiplexer or master
// side), or nullptr when it may be one. Linux numbering; nullptr elsewhere.
const char* NotALine(unsigned major, unsigned minor);

// The lock file the serial library takes for a device, in the first lock
// folder it would use.
QString LockFilePath(const QString& system_path);

// The folder the serial library keeps lock files in, as other serial
// programs do (/run/lock on Debian, where this name leads).
inline constexpr char kUsualLockFolder[] = "/var/lock";

// Why the serial library will pass over the usual lock folder for one where
// other serial programs do not look (missing, read-only, not writable by this
// user), or an empty string when it will use it.
QString WhyNotUsualLockFolder();

// The failure for a lock file the serial library could not make, learnt by
// making it once more: the file and the reason (no space or no free inodes
// left, read-only, a missing folder). nullopt when it can be made now, which
// it then is not left.
std::optional<PanelFailure> LockFileFault(const QString& shown, const QString& lock_path);

// The longest file name a lock file may have.
inline constexpr int kMaxLockName = 255;

// Who holds a lock file: "Kelvoria Shutter Display, process 1234", and
// whether that process still runs on this host.
struct LockHolder {
    std::string who;
    bool running = false;
};
std::optional<LockHolder> ReadLock(const QString& lock_path);

// The failure for a device the serial library refused with a permission
// error: no write access for this user (with the fix), in use by another
// program (named when its lock file says which), or locked by a lock file no
// running program holds and this user may not remove.
PanelFailure DescribeRefusal(const QString& shown, const QByteArray& system_path,
                             const QString& library_error);

// Whether the device is port 1's default or one the user named.
enum class DeviceChoice { Default, Named };

// The failure for a path that stat() refused with errno `error`. A missing
// default device says how to name the one the controller is on.
PanelFailure DescribeMissing(const QString& shown, int error,
                             DeviceChoice choice = DeviceChoice::Named);

}  // namespace kelvoria::port_device

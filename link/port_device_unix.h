#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "failure.h"
#include "port_device.h"

// What only a Unix host has of a port path, read the way the serial library
// reads it: which device it is, whether that is a serial line and the lock
// file that guards it. Paths are bytes, as the system takes them.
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

// Who holds a lock file, read in any form serial programs write it:
// "Kelvoria Shutter Display, process 1234" or "a program, process 1234" where
// the record names no program, and whether that process still runs on this
// host (a process on another host, or after no reboot since, is taken to
// run). A record no form reads is `readable` false: nobody can tell whose it
// is. nullopt when there is no lock file. A lock file's age says nothing.
struct LockHolder {
    std::string who;
    bool running = false;
    bool readable = true;
};
std::optional<LockHolder> ReadLock(const QString& lock_path);

// Refuses a line whose lock file a running program holds, or that cannot be
// read, with Error 1002 naming the holder or the file and how to remove it;
// removes a lock file whose process is gone (or says that this user may not).
// Nothing happens when there is no lock file.
void CheckLock(const QString& shown, const QString& lock_path);

// The lock by device number kept beside the lock by name (LCK.004.064 for
// major 4, minor 64), so that a second name for the same device is held too.
QString DeviceLockPath(const QString& lock_path, unsigned major, unsigned minor);

// Takes the lock by device number with this process's number in the text
// form, after CheckLock's rule for one already there. Released (removed) when
// the last copy of what is returned goes.
std::shared_ptr<void> TakeDeviceLock(const QString& shown, const QString& device_lock_path);

// Whether the device is port 1's default or one the user named.
enum class DeviceChoice { Default, Named };

// The failure for a path that stat() refused with errno `error`. A missing
// default device says how to name the one the controller is on.
PanelFailure DescribeMissing(const QString& shown, int error,
                             DeviceChoice choice = DeviceChoice::Named);

}  // namespace kelvoria::port_device

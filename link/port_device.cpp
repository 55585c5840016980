/*
 * Maps a port name to its device path and lock file, and turns a failed open into a PanelFailure
 * whose message gives a reason and a remedy. DescribeRefusal checks write permission on the device
 * first. It then checks the lock file that LockFilePath finds and ReadLock reads. Otherwise it
 * blames another program's exclusive hold. DescribeMissing sorts an open error by its errno. Every
 * message starts with the port as it is shown to the operator.
 */
#include "port_device.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringList>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace kelvoria::port_device {

namespace {
QString Name(const QString& shown, const QString& what) {
    return shown + ": " + what;
}

std::string Text(const QString& s) {
    return s.toStdString();
}

// getpwuid returns null when the uid has no entry in the user database; the message then says "the
// user" in place of a name.
QString UserName() {
    if (const passwd* user = ::getpwuid(::getuid())) {
        return QString::fromLocal8Bit(user->pw_name);
    }
    return QStringLiteral("the user");
}

QString GroupName(gid_t gid) {
    if (const group* g = ::getgrgid(gid)) {
        return QString::fromLocal8Bit(g->gr_name);
    }
    return QString::number(gid);
}

// How this user gets write access: through the group that may write to the
// device (dialout for serial ports on Debian), or else from an administrator.
QString AccessFix(const QString& shown, const struct stat& info) {
    // If a group other than root's may write to the device, joining that group is enough.
    // Otherwise the message names the owner, or its uid when the owner has no user entry.
    if ((info.st_mode & S_IWGRP) && info.st_gid != 0) {
        const QString group = GroupName(info.st_gid);
        const QString user = UserName();
        return Name(shown, QStringLiteral("add the user %1 to the %2 group (sudo adduser %1 %2), "
                                          "then log out and in again")
                               .arg(user, group));
    }
    const passwd* owner = ::getpwuid(info.st_uid);
    return Name(shown, QStringLiteral("only %1 may write to it: ask an administrator for access")
                           .arg(owner ? QString::fromLocal8Bit(owner->pw_name)
                                      : QString::number(info.st_uid)));
}
}  // namespace

QByteArray SystemPath(const QByteArray& name) {
    // Only names starting with /, ./ or ../ are kept as given. Any other name goes under /dev/,
    // even one with a / inside, such as serial/by-id/x.
    if (name.startsWith('/') || name.startsWith("./") || name.startsWith("../")) {
        return name;
    }
    return "/dev/" + name;
}

// Without __linux__ the numbers are not looked at, and every pair gives nullptr.
const char* NotALine(unsigned major, unsigned minor) {
#ifdef __linux__
    if (major == 5 && minor == 0) {
        return "the terminal the panel was started from, not a serial line";
    }
    if (major == 5 && minor == 1) {
        return "the system console, not a serial line";
    }
    if (major == 5 && minor == 2) {
        return "the pseudo-terminal multiplexer or a pseudo-terminal's master side: commands "
               "would reach no controller";
    }
    if (major == 4 && minor < 64) {
        return "a virtual console, not a serial line";
    }
    if (major == 2 || (major >= 128 && major <= 135)) {
        return "a pseudo-terminal's master side: commands would reach no controller";
    }
#else
    (void)major;
    (void)minor;
#endif
    return nullptr;
}

QString LockFilePath(const QString& system_path) {
    // The serial library's own folders and order, and its name: LCK.. and the
    // path after /dev/ with every / made _.
    static const QStringList folders = {
        "/var/lock", "/etc/locks", "/var/spool/locks",  "/var/spool/uucp",
        "/tmp",      "/var/tmp",   "/var/lock/lockdev", "/run/lock",
    };
    // /dev/ttyUSB0 becomes /LCK..ttyUSB0, and /dev/serial/by-id/x becomes /LCK..serial_by-id_x. A
    // path outside /dev/ keeps its leading /, which turns into _.
    QString name = system_path.startsWith("/dev/") ? system_path.mid(5) : system_path;
    name.replace('/', '_');
    name.prepend("/LCK..");
    for (const QString& folder : folders) {
        const QByteArray local = QFile::encodeName(folder);
        // The first readable folder wins if it already holds this lock or this user may write to
        // it. An empty result means no folder qualified, and ReadLock then reports no lock.
        if (::access(local.constData(), R_OK) != 0) {
            continue;
        }
        if (QFile::exists(folder + name) || ::access(local.constData(), W_OK) == 0) {
            return folder + name;
        }
    }
    return QString();
}

std::optional<LockHolder> ReadLock(const QString& lock_path) {
    if (lock_path.isEmpty() || !QFile::exists(lock_path)) {
        return std::nullopt;
    }
    QLockFile lock(lock_path);
    qint64 pid = 0;
    QString host, app;
    LockHolder holder;
    // getLockInfo fails on a record it cannot read. The holder then counts as running, which
    // yields a "held by" failure, not a stale-lock one.
    if (!lock.getLockInfo(&pid, &host, &app)) {
        holder.who = "a program that left no readable record of itself";
        holder.running = true;  // nothing says otherwise: assume it is there
        return holder;
    }
    // Zero-filled and one byte short, so the name stays terminated even if gethostname truncates
    // it.
    char local[256] = {};
    ::gethostname(local, sizeof local - 1);
    const bool other_host = !host.isEmpty() && host != QString::fromLocal8Bit(local);
    // A holder on another host cannot be probed, so it counts as running. Locally, signal 0 only
    // tests that the process exists, and EPERM means it exists under another user. errno is read
    // only when kill fails.
    holder.running = other_host || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
    const QString name = app.isEmpty() ? QStringLiteral("a program") : app;
    holder.who =
        Text(other_host ? QStringLiteral("%1, process %2 on %3").arg(name).arg(pid).arg(host)
                        : QStringLiteral("%1, process %2").arg(name).arg(pid));
    return holder;
}

PanelFailure DescribeRefusal(const QString& shown, const QByteArray& system_path,
                             const QString& library_error) {
    struct stat info {};
    // Only a device that exists and that access refuses for lack of permission is reported as a
    // permission problem. Any other stat or access result goes on to the lock check.
    if (::stat(system_path.constData(), &info) == 0 &&
        ::access(system_path.constData(), W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
        return PanelFailure(FailureCode::PortNoPermission, Text(AccessFix(shown, info)));
    }
    const QString lock_path = LockFilePath(QFile::decodeName(system_path));
    if (const auto holder = ReadLock(lock_path)) {
        if (holder->running) {
            return PanelFailure(
                FailureCode::PortInUse,
                Text(Name(shown, QStringLiteral("held by %1 (lock file %2)")
                                     .arg(QString::fromStdString(holder->who), lock_path))));
        }
        // A lock whose holder no longer runs is reported with the command that removes it; the
        // lock path fills both %1 places.
        return PanelFailure(
            FailureCode::PortStaleLock,
            Text(
                Name(shown, QStringLiteral("%1 was left by %2, which no longer runs, and this user "
                                           "may not remove it; remove it with: sudo rm %1")
                                .arg(lock_path, QString::fromStdString(holder->who)))));
    }
    // No lock file: another program holds the device open for itself alone
    // (the kernel's exclusive mode), which the library reports as busy.
    return PanelFailure(FailureCode::PortInUse,
                        Text(Name(shown, QStringLiteral("another program holds it open for itself "
                                                        "alone (%1)")
                                             .arg(library_error))));
}

PanelFailure DescribeMissing(const QString& shown, int error, DeviceChoice choice) {
    const QString why = QString::fromLocal8Bit(std::strerror(error));
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            // Only when the port was not named by the user does the message add how to name it in
            // KELVORIA_PORT1.
            if (choice == DeviceChoice::Default) {
                return PanelFailure(FailureCode::PortMissing,
                                    Text(Name(shown, why + ": name the controller's serial line in "
                                                           "KELVORIA_PORT1, for instance "
                                                           "KELVORIA_PORT1=/dev/ttyUSB0")));
            }
            return PanelFailure(FailureCode::PortMissing, Text(Name(shown, why)));
        case ENAMETOOLONG:
            return PanelFailure(FailureCode::PortPathTooLong, Text(Name(shown, why)));
        case EACCES:
        case EPERM:
            return PanelFailure(FailureCode::PortNoPermission,
                                Text(Name(shown, why + ": a folder on the way to it may not be "
                                                       "searched by this user")));
        // Any other errno keeps the system's own text under the generic open-failure code.
        default:
            return PanelFailure(FailureCode::PortOpenFailed, Text(Name(shown, why)));
    }
}

}  // namespace kelvoria::port_device

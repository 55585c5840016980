#include "port_device_unix.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStorageInfo>
#include <QStringList>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kelvoria::port_device {

namespace {
QString Name(const QString& shown, const QString& what) {
    return shown + ": " + what;
}

std::string Text(const QString& s) {
    return s.toStdString();
}

QString UserName() {
    if (const passwd* user = ::getpwuid(::getuid())) {
        return QString::fromLocal8Bit(user->pw_name);
    }
    return QStringLiteral("the user");
}

// This host's name, as the serial library writes it in its lock files.
QByteArray HostName() {
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return QByteArray(host);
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
    if (name.startsWith('/') || name.startsWith("./") || name.startsWith("../")) {
        return name;
    }
    return "/dev/" + name;
}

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

namespace {
// A folder as the user meets it, with where it leads if that is elsewhere:
// "/var/lock (/run/lock)".
QString FolderName(const QString& folder) {
    const QByteArray local = QFile::encodeName(folder);
    if (char* real = ::realpath(local.constData(), nullptr)) {
        const QString resolved = QFile::decodeName(real);
        std::free(real);
        return resolved == folder ? folder : QStringLiteral("%1 (%2)").arg(folder, resolved);
    }
    return folder;
}

// Why nothing can be made in a folder, from the errno of the attempt, in the
// folder's terms; what the system said where there is nothing to add.
QString WhyNotMade(const QString& folder, int error) {
    const QString name = FolderName(folder);
    const QByteArray local = QFile::encodeName(folder);
    struct statvfs space {};
    switch (error) {
        case ENOSPC:
            if (::statvfs(local.constData(), &space) == 0 && space.f_favail == 0) {
                return QStringLiteral("the file system of %1 has no free inodes left; see df -i %2")
                    .arg(name, folder);
            }
            return QStringLiteral("the file system of %1 is full; see df -h %2").arg(name, folder);
        case EDQUOT:
            return QStringLiteral("this user's disk quota on %1 is used up").arg(name);
        case EROFS:
            return QStringLiteral("%1 is read-only").arg(name);
        case EACCES:
        case EPERM:
            return QStringLiteral("this user may not make files in %1").arg(name);
        case ENOENT: {
            // There, but a file system that makes no files (proc, sysfs).
            if (struct stat there{};
                ::stat(local.constData(), &there) == 0 && S_ISDIR(there.st_mode)) {
                const QByteArray type = QStorageInfo(folder).fileSystemType();
                return QStringLiteral("%1 is on a %2 file system, where no file can be made")
                    .arg(name,
                         type.isEmpty() ? QStringLiteral("special") : QString::fromLatin1(type));
            }
            struct stat link {};
            if (::lstat(local.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
                return QStringLiteral("%1 leads to %2, which does not exist")
                    .arg(folder, QFile::symLinkTarget(folder));
            }
            return QStringLiteral("%1 does not exist").arg(folder);
        }
        case ENOTDIR:
            return QStringLiteral("%1 is not a folder").arg(name);
        default:
            return QString::fromLocal8Bit(std::strerror(error));
    }
}
}  // namespace

QString WhyNotUsualLockFolder() {
    const QString folder = QString::fromLatin1(kUsualLockFolder);
    const QByteArray local = QFile::encodeName(folder);
    struct stat info {};
    if (::stat(local.constData(), &info) != 0) {
        return WhyNotMade(folder, errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        return WhyNotMade(folder, ENOTDIR);
    }
    // The serial library's own test: a folder it may read, and write to.
    if (::access(local.constData(), R_OK) != 0) {
        return QStringLiteral("this user may not read %1").arg(FolderName(folder));
    }
    if (::access(local.constData(), W_OK) != 0) {
        return WhyNotMade(folder, errno);
    }
    return QString();
}

std::optional<PanelFailure> LockFileFault(const QString& shown, const QString& lock_path) {
    if (lock_path.isEmpty()) {
        return PanelFailure(
            FailureCode::LockFileFailed,
            Text(Name(shown, QStringLiteral("no folder for lock files may be "
                                            "written by this user, %1 included: %2")
                                 .arg(QLatin1String(kUsualLockFolder), WhyNotUsualLockFolder()))));
    }
    // What the serial library writes: process, program and host, a line each.
    const QByteArray record = QByteArray::number(qint64(::getpid())) + "\n" +
                              QFile::encodeName(QCoreApplication::applicationName()) + "\n" +
                              HostName() + "\n";
    const QByteArray local = QFile::encodeName(lock_path);
    int error = 0;
    const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno;
    } else {
        errno = 0;
        if (::write(fd, record.constData(), size_t(record.size())) != ssize_t(record.size())) {
            error = errno != 0 ? errno : ENOSPC;
        }
        ::close(fd);
        ::unlink(local.constData());
    }
    if (error == 0 || error == EEXIST) {
        return std::nullopt;  // made now, or someone else's since
    }
    const QString folder = lock_path.left(lock_path.lastIndexOf('/'));
    const QString said = QString::fromLocal8Bit(std::strerror(error));
    const QString why = WhyNotMade(folder, error);
    return PanelFailure(
        FailureCode::LockFileFailed,
        Text(Name(shown, why == said ? QStringLiteral("%1: %2").arg(lock_path, said)
                                     : QStringLiteral("%1: %2: %3").arg(lock_path, said, why))));
}

QString LockFilePath(const QString& system_path) {
    // The serial library's own folders and order, and its name: LCK.. and the
    // path after /dev/ with every / made _.
    static const QStringList folders = {
        "/var/lock", "/etc/locks", "/var/spool/locks",  "/var/spool/uucp",
        "/tmp",      "/var/tmp",   "/var/lock/lockdev", "/run/lock",
    };
    QString name = system_path.startsWith("/dev/") ? system_path.mid(5) : system_path;
    name.replace('/', '_');
    name.prepend("/LCK..");
    for (const QString& folder : folders) {
        const QByteArray local = QFile::encodeName(folder);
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
    if (!lock.getLockInfo(&pid, &host, &app)) {
        holder.who = "a program that left no readable record of itself";
        holder.running = true;  // nothing says otherwise: assume it is there
        return holder;
    }
    const bool other_host = !host.isEmpty() && host != QString::fromLocal8Bit(HostName());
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
    if (::stat(system_path.constData(), &info) == 0 &&
        ::access(system_path.constData(), W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
        return PanelFailure(FailureCode::PortNoPermission, Text(AccessFix(shown, info)));
    }
    const QString lock_path = LockFilePath(QFile::decodeName(system_path));
    if (lock_path.isEmpty()) {
        return *LockFileFault(shown, lock_path);
    }
    if (const auto holder = ReadLock(lock_path)) {
        if (holder->running) {
            return PanelFailure(
                FailureCode::PortInUse,
                Text(Name(shown, QStringLiteral("held by %1 (lock file %2)")
                                     .arg(QString::fromStdString(holder->who), lock_path))));
        }
        return PanelFailure(
            FailureCode::PortStaleLock,
            Text(
                Name(shown, QStringLiteral("%1 was left by %2, which no longer runs, and this user "
                                           "may not remove it; remove it with: sudo rm %1")
                                .arg(lock_path, QString::fromStdString(holder->who)))));
    }
    // No lock file: either the library could not make one (a full, read-only
    // or missing folder), or another program holds the device open for
    // itself alone (the kernel's exclusive mode), which it reports as busy.
    if (auto fault = LockFileFault(shown, lock_path)) {
        return *fault;
    }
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
        default:
            return PanelFailure(FailureCode::PortOpenFailed, Text(Name(shown, why)));
    }
}

}  // namespace kelvoria::port_device

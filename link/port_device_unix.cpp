#include "port_device_unix.h"

#include "lock_record.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringList>
#include <QSysInfo>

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

namespace {
// The failure for a lock file that could not be made, with errno `error`.
PanelFailure NotMade(const QString& shown, const QString& lock_path, int error) {
    const QString folder = lock_path.left(lock_path.lastIndexOf('/'));
    const QString said = QString::fromLocal8Bit(std::strerror(error));
    const QString why = WhyNotMade(folder, error);
    return PanelFailure(
        FailureCode::LockFileFailed,
        Text(Name(shown, why == said ? QStringLiteral("%1: %2").arg(lock_path, said)
                                     : QStringLiteral("%1: %2: %3").arg(lock_path, said, why))));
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
    return NotMade(shown, lock_path, error);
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

namespace {
// Whether the process a record names may still run: on another host nobody
// here can tell, so it is taken to; on this one, unless the machine has been
// started again since, when the process is there.
bool MayRun(const lock_record::Holder& holder) {
    bool same_host = holder.host.empty() || QByteArray::fromStdString(holder.host) == HostName();
    const QByteArray machine = QSysInfo::machineUniqueId();
    if (!holder.machine_id.empty() && !machine.isEmpty()) {
        same_host = QByteArray::fromStdString(holder.machine_id) == machine;
    }
    if (!same_host) {
        return true;
    }
    const QByteArray boot = QSysInfo::bootUniqueId();
    if (!holder.boot_id.empty() && !boot.isEmpty() &&
        QByteArray::fromStdString(holder.boot_id) != boot) {
        return false;
    }
    return ::kill(static_cast<pid_t>(holder.process), 0) == 0 || errno == EPERM;
}

// The lock file's bytes, at most one more than any record has; nullopt when
// there is no such file.
std::optional<std::string> LockBytes(const QString& lock_path) {
    const QByteArray local = QFile::encodeName(lock_path);
    const int fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        return std::string();  // there, but not to be read: no record
    }
    std::string bytes(lock_record::kMaxRecord + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += std::size_t(n);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

// How this user removes a file: root and its owner may, others ask root.
QString RemoveCommand(const QString& path) {
    struct stat info {};
    const bool own =
        ::lstat(QFile::encodeName(path).constData(), &info) == 0 && info.st_uid == ::geteuid();
    return QStringLiteral("%1rm %2").arg(::geteuid() == 0 || own ? "" : "sudo ", path);
}
}  // namespace

std::optional<LockHolder> ReadLock(const QString& lock_path) {
    if (lock_path.isEmpty()) {
        return std::nullopt;
    }
    const auto bytes = LockBytes(lock_path);
    if (!bytes) {
        return std::nullopt;
    }
    LockHolder holder;
    const auto record = lock_record::Parse(*bytes);
    if (!record) {
        holder.readable = false;
        holder.running = true;  // nothing says otherwise: assume it is there
        holder.who = "a program that left no readable record of itself";
        return holder;
    }
    holder.running = MayRun(*record);
    const QString name = record->program.empty() ? QStringLiteral("a program")
                                                 : QString::fromStdString(record->program);
    const QString host = QString::fromStdString(record->host);
    const bool other_host = !host.isEmpty() && host != QString::fromLocal8Bit(HostName());
    holder.who = Text(
        other_host ? QStringLiteral("%1, process %2 on %3").arg(name).arg(record->process).arg(host)
                   : QStringLiteral("%1, process %2").arg(name).arg(record->process));
    return holder;
}

namespace {
// Error 1002 for a lock file that is held or cannot be read; Error 1010 for
// one whose process is gone (when this user may not remove it).
PanelFailure Refusal(const QString& shown, const QString& lock_path, const LockHolder& holder) {
    if (!holder.readable) {
        return PanelFailure(
            FailureCode::PortInUse,
            Text(Name(shown, QStringLiteral("the record in its lock file %1 cannot be read, so "
                                            "the program holding the line cannot be named; if no "
                                            "program uses the line, remove it with: %2")
                                 .arg(lock_path, RemoveCommand(lock_path)))));
    }
    if (holder.running) {
        return PanelFailure(
            FailureCode::PortInUse,
            Text(Name(shown, QStringLiteral("held by %1 (lock file %2)")
                                 .arg(QString::fromStdString(holder.who), lock_path))));
    }
    return PanelFailure(
        FailureCode::PortStaleLock,
        Text(Name(shown, QStringLiteral("%1 was left by %2, which no longer runs, and this user "
                                        "may not remove it; remove it with: sudo rm %1")
                             .arg(lock_path, QString::fromStdString(holder.who)))));
}
}  // namespace

void CheckLock(const QString& shown, const QString& lock_path) {
    const auto holder = ReadLock(lock_path);
    if (!holder) {
        return;
    }
    if (!holder->readable || holder->running) {
        throw Refusal(shown, lock_path, *holder);
    }
    // Left by a process that is gone: the line is free.
    if (::unlink(QFile::encodeName(lock_path).constData()) != 0 && errno != ENOENT) {
        throw Refusal(shown, lock_path, *holder);
    }
}

QString DeviceLockPath(const QString& lock_path, unsigned major, unsigned minor) {
    return lock_path.left(lock_path.lastIndexOf('/') + 1) +
           QString::asprintf("LCK.%03u.%03u", major, minor);
}

std::shared_ptr<void> TakeDeviceLock(const QString& shown, const QString& device_lock_path) {
    const QByteArray local = QFile::encodeName(device_lock_path);
    const std::string record = lock_record::TextRecord(long(::getpid()));
    for (int attempt = 0;; ++attempt) {
        const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const bool whole = ::write(fd, record.data(), record.size()) == ssize_t(record.size());
            const int error = errno;
            ::close(fd);
            if (!whole) {
                ::unlink(local.constData());
                throw NotMade(shown, device_lock_path, error != 0 ? error : ENOSPC);
            }
            return std::shared_ptr<void>(nullptr, [local](void*) { ::unlink(local.constData()); });
        }
        if (errno != EEXIST || attempt > 0) {
            throw NotMade(shown, device_lock_path, errno);
        }
        CheckLock(shown, device_lock_path);  // refuses a holder, removes a stale one
    }
}

// A permission error from the serial library: no write access for this
// user (with the fix), in use by another program (named when its lock file
// says which), or locked by a lock file no running program holds and this
// user may not remove.
PanelFailure DescribeRefusal(const QString& shown, const QString& opened,
                             const QString& library_error) {
    const QByteArray system_path = QFile::encodeName(opened);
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
        return Refusal(shown, lock_path, *holder);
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

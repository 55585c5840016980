// Serial port 1 on Unix: a terminal device, checked before it is opened,
// written straight to its descriptor, waited for while the line is behind,
// drained with a bound at close.
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "failure.h"
#include "port_device_unix.h"
#include "serial_link.h"
#include "serial_link_detail.h"
#include "voice.h"

#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace kelvoria {

using detail::Fail;
using detail::FailDropped;
using detail::kDrainTimeout;
using detail::kQueueCheck;
using detail::Text;

QByteArray detail::DefaultDevice(std::int16_t port) {
    return QByteArray("/dev/ttyS") + QByteArray::number(port - 1);
}

OutputQueue OutputQueue::Driver() {
    return {[](int fd) {
                int bytes = 0;
                return ::ioctl(fd, TIOCOUTQ, &bytes) == 0 ? long{bytes} : -1L;
            },
            [](int fd) {
                // Not dropped: the controller will still be sent them, and the
                // failure that follows must not be the only word about it.
                if (::tcflush(fd, TCOFLUSH) != 0) {
                    Say(std::string("the bytes waiting for serial port 1 could not be dropped: ") +
                        std::strerror(errno));
                }
            }};
}

namespace {

// Refuses anything that is not a serial line before touching it, so a
// regular file, a folder or a terminal given by mistake is never written to.
struct stat CheckIsLine(const QString& device, const QByteArray& path,
                        port_device::DeviceChoice choice) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) {
        throw port_device::DescribeMissing(device, errno, choice);
    }
    if (!S_ISCHR(info.st_mode)) {
        Fail(FailureCode::NotASerialLine, device, "not a character device");
    }
    if (const char* why = port_device::NotALine(major(info.st_rdev), minor(info.st_rdev))) {
        Fail(FailureCode::NotASerialLine, device, why);
    }
    return info;
}

// The device by its own name, behind any link: the name its lock file is
// made from, and one the serial library can take as text.
QByteArray OwnName(const QString& device, const QByteArray& path) {
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved) {
        throw port_device::DescribeMissing(device, errno);
    }
    QByteArray real(resolved);
    std::free(resolved);
    if (QFile::encodeName(QFile::decodeName(real)) != real) {
        Fail(FailureCode::PortOpenFailed, device,
             "the device's own name is not valid text in this system's encoding");
    }
    const QString lock = port_device::LockFilePath(QFile::decodeName(real));
    const qsizetype lock_name = QFile::encodeName(lock.mid(lock.lastIndexOf('/') + 1)).size();
    if (lock_name > port_device::kMaxLockName) {
        Fail(FailureCode::PortPathTooLong, device,
             QStringLiteral("its lock file's name would have %1 characters, more than the %2 a "
                            "file name may have")
                 .arg(lock_name)
                 .arg(port_device::kMaxLockName));
    }
    return real;
}

// What was opened is the line that was checked, and a line's slave side.
void CheckOpened(QSerialPort& port, const QString& device, const struct stat& checked) {
    const int fd = static_cast<int>(port.handle());
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_rdev != checked.st_rdev) {
        port.close();
        Fail(FailureCode::PortOpenFailed, device, "the device changed while it was being opened");
    }
    if (!::isatty(fd)) {
        port.close();
        Fail(FailureCode::NotASerialLine, device, "not a terminal");
    }
#ifdef TIOCGPTN
    // Only a master side numbers its pseudo-terminal.
    unsigned int pty_number = 0;
    if (::ioctl(fd, TIOCGPTN, &pty_number) == 0) {
        port.close();
        Fail(FailureCode::NotASerialLine, device,
             "a pseudo-terminal's master side: commands would reach no controller");
    }
#endif
}

// An advisory lock holds even against root, which the kernel's exclusive
// mode does not: a second panel on the same device is told it is in use.
void TakeAdvisoryLock(QSerialPort& port, const QString& device) {
    if (::flock(static_cast<int>(port.handle()), LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        port.close();
        Fail(FailureCode::PortInUse, device, QString::fromLocal8Bit(std::strerror(why)));
    }
}

}  // namespace

void SerialLink::Open() {
    const QByteArray given = DeviceFor(comm_port_);
    device_ = QFile::decodeName(given);
    const QByteArray path = port_device::SystemPath(given);
    const auto choice = given == detail::DefaultDevice(comm_port_)
                            ? port_device::DeviceChoice::Default
                            : port_device::DeviceChoice::Named;
    const struct stat checked = CheckIsLine(device_, path, choice);
    const QByteArray real = OwnName(device_, path);
    // Where the serial library will put the lock file, judged before it does.
    const QString lock = port_device::LockFilePath(QFile::decodeName(real));
    const QString usual = QString::fromLatin1(port_device::kUsualLockFolder) + '/';
    const QString passed_over =
        lock.startsWith(usual) ? QString() : port_device::WhyNotUsualLockFolder();
    // Whatever the serial library would make of it (it takes a lock file
    // over once it is 30 s old, and one it cannot read too), a lock file is
    // judged here first: held while its process runs, whatever its age.
    std::shared_ptr<void> device_lock;
    if (!lock.isEmpty()) {
        port_device::CheckLock(device_, lock);
        // A folder that takes no file is told for the lock by name, as the
        // serial library would meet it.
        if (auto fault = port_device::LockFileFault(device_, lock)) {
            throw *fault;
        }
        device_lock = port_device::TakeDeviceLock(
            device_,
            port_device::DeviceLockPath(lock, major(checked.st_rdev), minor(checked.st_rdev)));
    }
    OpenDevice(QFile::decodeName(real));
    CheckOpened(port_, device_, checked);
    TakeAdvisoryLock(port_, device_);
    claim_ = std::move(device_lock);
    if (!passed_over.isEmpty()) {
        // The port is held all the same, but other serial programs do not
        // look for its lock there: said once, as the panel goes on.
        Say(QStringLiteral("the lock file for serial port 1 (%1) is %2, not in %3 where other "
                           "serial programs look for it: %4")
                .arg(device_, lock, QString::fromLatin1(port_device::kUsualLockFolder), passed_over)
                .toStdString());
    }
}

void SerialLink::OpenDevice(const QString& name) {
    port_.setPortName(name);
    if (!port_.open(QIODevice::WriteOnly)) {
        const QString why = port_.errorString();
        switch (port_.error()) {
            case QSerialPort::DeviceNotFoundError:
                Fail(FailureCode::PortMissing, device_, why);
            case QSerialPort::PermissionError:
                throw port_device::DescribeRefusal(device_, name, why);
            case QSerialPort::UnsupportedOperationError:
                Fail(FailureCode::NotASerialLine, device_, why);
            default:
                Fail(FailureCode::PortOpenFailed, device_, why);
        }
    }
}

void SerialLink::Output(std::uint8_t byte) {
    if (!port_.isOpen()) {
        throw PanelFailure(FailureCode::PortNotOpen, Text(device_));
    }
    // Straight to the descriptor rather than through the library's buffer:
    // that buffer would keep growing behind a full line, and its error does
    // not tell a full line (EAGAIN) from a vanished one.
    const int fd = static_cast<int>(port_.handle());
    WaitForRoom(fd);
    const char one = static_cast<char>(byte);
    ssize_t written = -1;
    for (;;) {
        written = ::write(fd, &one, 1);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            WaitUntilWritable(fd);
            continue;
        }
        break;
    }
    if (written != 1) {
        Fail(FailureCode::WriteFailed, device_,
             written < 0 ? QString::fromLocal8Bit(std::strerror(errno))
                         : QStringLiteral("nothing written"));
    }
}

void SerialLink::WaitForRoom(int fd) {
    // While the driver's queue is full, its count is looked at every few
    // milliseconds; each byte the line takes starts the 2 s again.
    const long limit = QueueLimit();
    long queued = queue_.queued(fd);
    if (queued < limit) {
        return;
    }
    QElapsedTimer since_taken;
    since_taken.start();
    long lowest = queued;
    while (queued >= limit) {
        const qint64 left = kDrainTimeout.count() - since_taken.elapsed();
        if (left <= 0) {
            Stalled(QStringLiteral("the line has taken none of the %1 bytes waiting for it in %2 s")
                        .arg(queued)
                        .arg(kDrainTimeout.count() / 1000));
        }
        ::poll(nullptr, 0, static_cast<int>(std::min<qint64>(left, kQueueCheck.count())));
        queued = queue_.queued(fd);
        if (queued < lowest) {
            lowest = queued;
            since_taken.restart();
        }
    }
}

void SerialLink::WaitUntilWritable(int fd) {
    // The system's buffer is full and its driver does not count what it
    // holds (a pseudo-terminal): room made in it is the only sign of a line
    // that takes bytes.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const qint64 left = kDrainTimeout.count() - waited.elapsed();
        if (left <= 0) {
            Stalled(QStringLiteral("the system's buffer for the line is full and the line has "
                                   "taken nothing from it in %1 s")
                        .arg(kDrainTimeout.count() / 1000));
        }
        pollfd out{fd, POLLOUT, 0};
        const int ready = ::poll(&out, 1, static_cast<int>(left));
        if (ready > 0) {
            return;  // room, or an error the write will tell
        }
        if (ready < 0 && errno != EINTR) {
            Fail(FailureCode::WriteFailed, device_, QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
}

void SerialLink::Stalled(const QString& why) {
    // What the controller has not taken is dropped, so that it does not run
    // the rest of a routine on its own once it resumes.
    queue_.discard(static_cast<int>(port_.handle()));
    Fail(FailureCode::ControllerStalled, device_, why);
}

void SerialLink::Close() {
    // Wait, with a bound, for the line to send what is queued (as tcdrain
    // would) so the controller gets every command before the old settings are
    // restored; what a stuck line still holds is dropped, so the close cannot
    // hang either.
    const int fd = static_cast<int>(port_.handle());
    QElapsedTimer waited;
    waited.start();
    long queued = queue_.queued(fd);
    while (queued > 0 && waited.elapsed() < kDrainTimeout.count()) {
        ::poll(nullptr, 0, 10);
        queued = queue_.queued(fd);
    }
    if (queued > 0) {
        queue_.discard(fd);
    }
    port_.close();
    claim_.reset();
    if (queued > 0) {
        FailDropped(device_, queued);
    }
}

}  // namespace kelvoria

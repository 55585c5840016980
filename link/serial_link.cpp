#include "serial_link.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <chrono>
#include <cstring>

#include "failure.h"

#ifndef Q_OS_WIN
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include "port_device.h"
#endif

namespace kelvoria {

namespace {
// Bytes still queued at close get this long to leave, so a stuck line
// cannot hang the exit; the stall limit is what the line sends in as long.
constexpr std::chrono::milliseconds kDrainTimeout{2000};

std::string Text(const QString& s) {
    return s.toStdString();
}

[[noreturn]] void Fail(FailureCode code, const QString& device, const QString& why) {
    throw PanelFailure(code, Text(device + ": " + why));
}
}  // namespace

OutputQueue OutputQueue::Driver() {
#ifdef Q_OS_WIN
    return {[](int) { return -1L; }, [](int) {}};
#else
    return {[](int fd) {
                int bytes = 0;
                return ::ioctl(fd, TIOCOUTQ, &bytes) == 0 ? long{bytes} : -1L;
            },
            [](int fd) { ::tcflush(fd, TCOFLUSH); }};
#endif
}

SerialLink::SerialLink(OutputQueue queue) : queue_(std::move(queue)) {}

SerialLink::~SerialLink() {
    if (port_.isOpen()) {
        port_.close();
    }
}

QByteArray SerialLink::DeviceFor(std::int16_t port) {
    const QByteArray mapped = qgetenv("KELVORIA_PORT1");
    if (port == 1 && !mapped.isEmpty()) {
        return mapped;
    }
#ifdef Q_OS_WIN
    return QByteArray("COM") + QByteArray::number(port);
#else
    return QByteArray("/dev/ttyS") + QByteArray::number(port - 1);
#endif
}

void SerialLink::SetSettings(std::string_view settings) {
    // "baud,parity,data bits,stop bits", for instance "9600,N,8,1".
    const QStringList parts =
        QString::fromUtf8(settings.data(), qsizetype(settings.size())).split(',');
    bool baud_ok = false, bits_ok = false, stop_ok = false;
    const int baud = parts.value(0).toInt(&baud_ok);
    const int bits = parts.value(2).toInt(&bits_ok);
    const int stop = parts.value(3).toInt(&stop_ok);
    const QString parity = parts.value(1).toUpper();
    const bool parity_ok = parity == "N" || parity == "E" || parity == "O";
    if (parts.size() != 4 || !baud_ok || baud <= 0 || !bits_ok || bits < 5 || bits > 8 ||
        !stop_ok || (stop != 1 && stop != 2) || !parity_ok) {
        throw PanelFailure(FailureCode::PortSettingsRejected, std::string(settings));
    }
    port_.setBaudRate(baud);
    port_.setDataBits(static_cast<QSerialPort::DataBits>(bits));
    port_.setParity(parity == "N"   ? QSerialPort::NoParity
                    : parity == "E" ? QSerialPort::EvenParity
                                    : QSerialPort::OddParity);
    port_.setStopBits(stop == 1 ? QSerialPort::OneStop : QSerialPort::TwoStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    // A start bit, the data, the parity bit if any and the stop bits per byte.
    const int frame = 1 + bits + (parity == "N" ? 0 : 1) + stop;
    stall_limit_ = static_cast<long>(baud / frame * kDrainTimeout.count() / 1000);
}

void SerialLink::SetCommPort(std::int16_t port) {
    comm_port_ = port;
}

bool SerialLink::PortOpen() const {
    return port_.isOpen();
}

void SerialLink::SetPortOpen(bool open) {
    if (open && !port_.isOpen()) {
        Open();
    } else if (!open && port_.isOpen()) {
        Close();
    }
}

#ifdef Q_OS_WIN

void SerialLink::Open() {
    device_ = QString::fromLocal8Bit(DeviceFor(comm_port_));
    port_.setPortName(device_);
    if (!port_.open(QIODevice::WriteOnly)) {
        const auto error = port_.error();
        const FailureCode code =
            error == QSerialPort::DeviceNotFoundError         ? FailureCode::PortMissing
            : error == QSerialPort::PermissionError           ? FailureCode::PortInUse
            : error == QSerialPort::UnsupportedOperationError ? FailureCode::NotASerialLine
                                                              : FailureCode::PortOpenFailed;
        Fail(code, device_, port_.errorString());
    }
}

void SerialLink::Output(std::uint8_t byte) {
    if (!port_.isOpen()) {
        throw PanelFailure(FailureCode::PortNotOpen, Text(device_));
    }
    const char one = static_cast<char>(byte);
    if (port_.write(&one, 1) != 1) {
        Fail(FailureCode::WriteFailed, device_, port_.errorString());
    }
    port_.flush();
    if (port_.error() != QSerialPort::NoError) {
        const QString why = port_.errorString();
        port_.clearError();
        Fail(FailureCode::WriteFailed, device_, why);
    }
}

void SerialLink::Close() {
    QElapsedTimer waited;
    waited.start();
    while (port_.bytesToWrite() > 0 && waited.elapsed() < kDrainTimeout.count()) {
        port_.waitForBytesWritten(static_cast<int>(kDrainTimeout.count() - waited.elapsed()));
    }
    const bool drained = port_.bytesToWrite() == 0;
    port_.close();
    if (!drained) {
        Fail(FailureCode::CloseFailed, device_, "bytes still queued after 2 s");
    }
}

void SerialLink::Stalled(const QString& why) {
    Fail(FailureCode::ControllerStalled, device_, why);
}

#else

void SerialLink::Open() {
    const QByteArray given = DeviceFor(comm_port_);
    device_ = QFile::decodeName(given);
    const QByteArray path = port_device::SystemPath(given);

    // Refuse anything that is not a serial line before touching it, so a
    // regular file, a folder or a terminal given by mistake is never written to.
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) {
        throw port_device::DescribeMissing(device_, errno);
    }
    if (!S_ISCHR(info.st_mode)) {
        Fail(FailureCode::NotASerialLine, device_, "not a character device");
    }
    if (const char* why = port_device::NotALine(major(info.st_rdev), minor(info.st_rdev))) {
        Fail(FailureCode::NotASerialLine, device_, why);
    }

    // The device by its own name, behind any link: the name its lock file is
    // made from, and one the serial library can take as text.
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved) {
        throw port_device::DescribeMissing(device_, errno);
    }
    const QByteArray real(resolved);
    std::free(resolved);
    const QString system = QFile::decodeName(real);
    if (QFile::encodeName(system) != real) {
        Fail(FailureCode::PortOpenFailed, device_,
             "the device's own name is not valid text in this system's encoding");
    }
    const QString lock = port_device::LockFilePath(system);
    const qsizetype lock_name = QFile::encodeName(lock.mid(lock.lastIndexOf('/') + 1)).size();
    if (lock_name > port_device::kMaxLockName) {
        Fail(FailureCode::PortPathTooLong, device_,
             QStringLiteral("its lock file's name would have %1 characters, more than the %2 a "
                            "file name may have")
                 .arg(lock_name)
                 .arg(port_device::kMaxLockName));
    }

    port_.setPortName(system);
    if (!port_.open(QIODevice::WriteOnly)) {
        const QString why = port_.errorString();
        switch (port_.error()) {
            case QSerialPort::DeviceNotFoundError:
                Fail(FailureCode::PortMissing, device_, why);
            case QSerialPort::PermissionError:
                throw port_device::DescribeRefusal(device_, real, why);
            case QSerialPort::UnsupportedOperationError:
                Fail(FailureCode::NotASerialLine, device_, why);
            default:
                Fail(FailureCode::PortOpenFailed, device_, why);
        }
    }
    const int fd = static_cast<int>(port_.handle());
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_rdev != info.st_rdev) {
        port_.close();
        Fail(FailureCode::PortOpenFailed, device_, "the device changed while it was being opened");
    }
    if (!::isatty(fd)) {
        port_.close();
        Fail(FailureCode::NotASerialLine, device_, "not a terminal");
    }
#ifdef TIOCGPTN
    // Only a master side numbers its pseudo-terminal.
    unsigned int pty_number = 0;
    if (::ioctl(fd, TIOCGPTN, &pty_number) == 0) {
        port_.close();
        Fail(FailureCode::NotASerialLine, device_,
             "a pseudo-terminal's master side: commands would reach no controller");
    }
#endif
    // An advisory lock holds even against root, which the kernel's exclusive
    // mode does not: a second panel on the same device is told it is in use.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        port_.close();
        Fail(FailureCode::PortInUse, device_, QString::fromLocal8Bit(std::strerror(why)));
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
    const char one = static_cast<char>(byte);
    ssize_t written;
    do {
        written = ::write(fd, &one, 1);
    } while (written < 0 && errno == EINTR);
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        Stalled("the system's buffer for the line is full");
    }
    if (written != 1) {
        Fail(FailureCode::WriteFailed, device_,
             written < 0 ? QString::fromLocal8Bit(std::strerror(errno))
                         : QStringLiteral("nothing written"));
    }
    const long queued = queue_.queued(fd);
    if (queued > stall_limit_) {
        Stalled(QStringLiteral("%1 bytes are waiting for the line, more than it sends in %2 s")
                    .arg(queued)
                    .arg(kDrainTimeout.count() / 1000));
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
    if (queued > 0) {
        Fail(FailureCode::CloseFailed, device_,
             QStringLiteral("%1 bytes still waiting for the line after %2 s were dropped")
                 .arg(queued)
                 .arg(kDrainTimeout.count() / 1000));
    }
}

#endif

}  // namespace kelvoria

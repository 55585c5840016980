// Serial port 1 on Windows: COMn, through QSerialPort, held for this panel
// alone by the driver and by a named claim.
#include <QElapsedTimer>
#include <optional>

#include "failure.h"
#include "port_device_win.h"
#include "port_name_win.h"
#include "serial_link.h"
#include "serial_link_detail.h"

namespace kelvoria {

using detail::Bytes;
using detail::Fail;
using detail::FailDropped;
using detail::kDrainTimeout;
using detail::Text;

QByteArray detail::DefaultDevice(std::int16_t port) {
    return QByteArray("COM") + QByteArray::number(port);
}

// The driver's queue is not asked: the library's own count of bytes not yet
// written (those the driver holds included) stands for it.
OutputQueue OutputQueue::Driver() {
    return {[](int) { return -1L; }, [](int) {}};
}

void SerialLink::Open() {
    const QString given = QString::fromLocal8Bit(DeviceFor(comm_port_));
    // Only a COM port's name is opened, in the one spelling that is also
    // claimed: whatever else the system would open (a Unix path under Wine,
    // a file) is refused unopened.
    const std::optional<QString> port = port_name_win::ComPortName(given);
    if (!port) {
        throw port_device::NotAComPort(given);
    }
    device_ = *port;
    OpenDevice(device_);
}

void SerialLink::OpenDevice(const QString& name) {
    claim_ = port_device::ClaimPort(name);
    port_.setPortName(name);
    // For reading and writing although nothing is read: the settings calls
    // are refused on a port opened for writing only (Wine refuses them all).
    // The library opens the port shared with no one.
    if (!port_.open(QIODevice::ReadWrite)) {
        const QString why = port_.errorString();
        const bool not_a_line = port_.error() == QSerialPort::UnsupportedOperationError;
        claim_.reset();
        if (not_a_line) {
            Fail(FailureCode::NotASerialLine, device_, why);
        }
        throw port_device::DescribeRefusal(device_, name, why);
    }
}

namespace {

// The library's error, taken and cleared.
QString TakeError(QSerialPort& port) {
    const QString why = port.errorString();
    port.clearError();
    return why;
}

}  // namespace

void SerialLink::Output(std::uint8_t byte) {
    if (!port_.isOpen()) {
        throw PanelFailure(FailureCode::PortNotOpen, Text(device_));
    }
    WaitForRoom();
    const char one = static_cast<char>(byte);
    if (port_.write(&one, 1) != 1) {
        Fail(FailureCode::WriteFailed, device_, TakeError(port_));
    }
    // Handed to the driver now, not at the next pass of the event loop. A
    // write the driver refused, now or since the last byte, fails here.
    if (!port_.flush() || port_.error() != QSerialPort::NoError) {
        Fail(FailureCode::WriteFailed, device_, TakeError(port_));
    }
}

void SerialLink::WaitForRoom() {
    // A line slower than the panel is no fault: the panel waits for it to
    // take bytes. Only a line that takes nothing for 2 s has stalled.
    // What waits in the library's queue (the driver's included) is kept to
    // what the line sends in about a tenth of a second, so that a stop or
    // ALL CLOSE clicked during a routine reaches the controller that soon
    // after the routine's last byte, never seconds of queued routine later.
    const qint64 limit = QueueLimit();
    QElapsedTimer idle;
    idle.start();
    qint64 queued = port_.bytesToWrite();
    while (queued >= limit) {
        const qint64 left = kDrainTimeout.count() - idle.elapsed();
        if (left <= 0) {
            Stalled(QStringLiteral("the line took none of the %1 waiting for it in %2 s")
                        .arg(Bytes(queued))
                        .arg(kDrainTimeout.count() / 1000));
        }
        if (!port_.waitForBytesWritten(static_cast<int>(left))) {
            if (port_.error() != QSerialPort::TimeoutError) {
                // The line is gone: waiting again would fail at once.
                Fail(FailureCode::WriteFailed, device_, TakeError(port_));
            }
            port_.clearError();
        }
        const qint64 now = port_.bytesToWrite();
        if (now < queued) {
            idle.restart();
        }
        queued = now;
    }
}

void SerialLink::Stalled(const QString& why) {
    // What the controller has not taken is dropped, so that it does not run
    // the rest of a routine on its own once it resumes.
    port_.clear(QSerialPort::Output);
    Fail(FailureCode::ControllerStalled, device_, why);
}

void SerialLink::Close() {
    // The same bound as elsewhere: what the line has not taken after 2 s is
    // dropped and reported, so the close cannot hang. A line that has failed
    // takes nothing more: what it still holds is dropped at once.
    QElapsedTimer waited;
    waited.start();
    QString failed;
    while (port_.bytesToWrite() > 0 && failed.isEmpty()) {
        const qint64 left = kDrainTimeout.count() - waited.elapsed();
        if (left <= 0) {
            break;
        }
        if (!port_.waitForBytesWritten(static_cast<int>(left)) &&
            port_.error() != QSerialPort::TimeoutError) {
            failed = port_.error() == QSerialPort::NoError ? QStringLiteral("the line took nothing")
                                                           : TakeError(port_);
        }
    }
    const qint64 queued = port_.bytesToWrite();
    if (queued > 0) {
        port_.clear(QSerialPort::Output);
    }
    port_.close();
    claim_.reset();
    if (queued > 0 && !failed.isEmpty()) {
        Fail(FailureCode::CloseFailed, device_,
             QStringLiteral("%1 not sent %2 dropped (%3)")
                 .arg(Bytes(queued), queued == 1 ? QStringLiteral("was") : QStringLiteral("were"),
                      failed));
    }
    if (queued > 0) {
        FailDropped(device_, queued);
    }
}

}  // namespace kelvoria

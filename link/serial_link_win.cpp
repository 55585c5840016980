// Serial port 1 on Windows: COMn, through QSerialPort, held for this panel
// alone by the driver and by a named claim.
#include <QElapsedTimer>
#include <optional>

#include "failure.h"
#include "port_device_win.h"
#include "serial_link.h"
#include "serial_link_detail.h"

namespace kelvoria {

using detail::Fail;
using detail::FailDropped;
using detail::kDrainTimeout;
using detail::Text;

QByteArray detail::DefaultDevice(std::int16_t port) {
    return QByteArray("COM") + QByteArray::number(port);
}

// The driver's queue is not asked: the library's own count of bytes not yet
// written stands for it.
OutputQueue OutputQueue::Driver() {
    return {[](int) { return -1L; }, [](int) {}};
}

void SerialLink::Open() {
    const QString given = QString::fromLocal8Bit(DeviceFor(comm_port_));
    // Only a COM port's name is opened, in the one spelling that is also
    // claimed: whatever else the system would open (a Unix path under Wine,
    // a file) is refused unopened.
    const std::optional<QString> port = port_device_win::ComPortName(given);
    if (!port) {
        throw port_device_win::NotAComPort(given);
    }
    device_ = *port;
    OpenDevice(device_, DeviceFor(comm_port_));
}

void SerialLink::OpenDevice(const QString& name, const QByteArray&) {
    claim_ = port_device_win::ClaimPort(name);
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
        throw port_device_win::DescribeRefusal(device_, why);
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
    // Handed to the driver now, not at the next pass of the event loop.
    port_.flush();
    if (port_.error() != QSerialPort::NoError) {
        const QString why = port_.errorString();
        port_.clearError();
        Fail(FailureCode::WriteFailed, device_, why);
    }
    if (port_.bytesToWrite() > stall_limit_) {
        Stalled(QStringLiteral("%1 bytes are waiting for the line, more than it sends in %2 s")
                    .arg(port_.bytesToWrite())
                    .arg(kDrainTimeout.count() / 1000));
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
    // dropped and reported, so the close cannot hang.
    QElapsedTimer waited;
    waited.start();
    while (port_.bytesToWrite() > 0 && waited.elapsed() < kDrainTimeout.count()) {
        port_.waitForBytesWritten(static_cast<int>(kDrainTimeout.count() - waited.elapsed()));
    }
    const qint64 queued = port_.bytesToWrite();
    if (queued > 0) {
        port_.clear(QSerialPort::Output);
    }
    port_.close();
    claim_.reset();
    if (queued > 0) {
        FailDropped(device_, queued);
    }
}

}  // namespace kelvoria

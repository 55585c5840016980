// Serial port 1 on Windows: COMn, through QSerialPort alone.
#include <QElapsedTimer>

#include "failure.h"
#include "serial_link.h"
#include "serial_link_detail.h"

namespace kelvoria {

using detail::Fail;
using detail::kDrainTimeout;
using detail::Text;

QByteArray detail::DefaultDevice(std::int16_t port) {
    return QByteArray("COM") + QByteArray::number(port);
}

OutputQueue OutputQueue::Driver() {
    return {[](int) { return -1L; }, [](int) {}};
}

void SerialLink::Open() {
    device_ = QString::fromLocal8Bit(DeviceFor(comm_port_));
    OpenDevice(device_, DeviceFor(comm_port_));
}

void SerialLink::OpenDevice(const QString& name, const QByteArray&) {
    port_.setPortName(name);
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

}  // namespace kelvoria

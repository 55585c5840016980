#include "serial_link.h"

#include <QStringList>
#include <algorithm>

#include "failure.h"
#include "serial_link_detail.h"

namespace kelvoria {

using detail::kDrainTimeout;
using detail::Text;

SerialLink::SerialLink(OutputQueue queue) : queue_(std::move(queue)) {}

SerialLink::~SerialLink() {
    if (port_.isOpen()) {
        port_.close();
    }
}

QByteArray SerialLink::DeviceFor(std::int16_t port) {
    // Exactly as given, even empty: set to nothing is a slip in the setting,
    // which opening refuses, not a wish for the default device.
    if (port == 1 && qEnvironmentVariableIsSet("KELVORIA_PORT1")) {
        return qgetenv("KELVORIA_PORT1");
    }
    return detail::DefaultDevice(port);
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
    // Kept until the port opens, when the library applies them; on an open
    // port the driver may refuse one, and the line must not run on the old.
    const bool applied =
        port_.setBaudRate(baud) && port_.setDataBits(static_cast<QSerialPort::DataBits>(bits)) &&
        port_.setParity(parity == "N"   ? QSerialPort::NoParity
                        : parity == "E" ? QSerialPort::EvenParity
                                        : QSerialPort::OddParity) &&
        port_.setStopBits(stop == 1 ? QSerialPort::OneStop : QSerialPort::TwoStop) &&
        port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!applied) {
        throw PanelFailure(FailureCode::PortSettingsRejected,
                           std::string(settings) + ": " + Text(port_.errorString()));
    }
    // A start bit, the data, the parity bit if any and the stop bits per byte.
    const int frame = 1 + bits + (parity == "N" ? 0 : 1) + stop;
    stall_limit_ = static_cast<long>(baud / frame * kDrainTimeout.count() / 1000);
    queue_limit_ =
        std::max(1L, static_cast<long>(baud / frame * detail::kQueueAhead.count() / 1000));
}

void SerialLink::SetCommPort(std::int16_t port) {
    comm_port_ = port;
}

bool SerialLink::PortOpen() const {
    return port_.isOpen();
}

void SerialLink::SetPortOpen(bool open) {
    if (open && !port_.isOpen()) {
        if (DeviceFor(comm_port_).isEmpty()) {
            throw PanelFailure(FailureCode::PortMissing,
                               "KELVORIA_PORT1 is set but empty: name the controller's serial "
                               "line in it, or unset it for the default port");
        }
        Open();
    } else if (!open && port_.isOpen()) {
        Close();
    }
}

}  // namespace kelvoria

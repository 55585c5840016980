#include "serial_link.h"

#include <algorithm>
#include <optional>

#include "failure.h"
#include "serial_link_detail.h"

namespace kelvoria {

using detail::Text;

namespace {
// The library's parity for each of LineSettings::Parity, in its order.
constexpr QSerialPort::Parity kParities[] = {QSerialPort::NoParity, QSerialPort::EvenParity,
                                             QSerialPort::OddParity};
}  // namespace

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
    const std::optional<LineSettings> line = LineSettings::Parse(settings);
    if (!line) {
        throw PanelFailure(FailureCode::PortSettingsRejected, std::string(settings));
    }
    // Kept until the port opens, when the library applies them; on an open
    // port the driver may refuse one, and the line must not run on the old.
    const bool applied =
        port_.setBaudRate(line->baud) &&
        port_.setDataBits(static_cast<QSerialPort::DataBits>(line->data_bits)) &&
        port_.setParity(kParities[static_cast<int>(line->parity)]) &&
        port_.setStopBits(line->stop_bits == 1 ? QSerialPort::OneStop : QSerialPort::TwoStop) &&
        port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!applied) {
        throw PanelFailure(FailureCode::PortSettingsRejected,
                           std::string(settings) + ": " + Text(port_.errorString()));
    }
    line_ = *line;
}

long SerialLink::QueueLimit() const {
    return std::max(1L, line_.BytesIn(detail::kQueueAhead));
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

#pragma once

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <functional>
#include <memory>

#include "panel_ports.h"

namespace kelvoria {

// What the line's driver says of the bytes written but not yet sent, and how
// to drop them. The driver's own (TIOCOUTQ, tcflush) unless a test stands in.
struct OutputQueue {
    // Bytes still waiting for the line, or -1 when the driver cannot tell.
    std::function<long(int fd)> queued;
    std::function<void(int fd)> discard;

    static OutputQueue Driver();
};

// Serial port 1 over QSerialPort. The port named by KELVORIA_PORT1 stands in
// for port 1 when set; otherwise port n is COMn on Windows and /dev/ttyS(n-1)
// elsewhere. Opened for this process alone, written one byte at a time and
// never read. Closing waits a bounded time for the line to take what is
// queued; a controller that stops taking bytes is reported as stalled.
class SerialLink : public SerialControl {
public:
    explicit SerialLink(OutputQueue queue = OutputQueue::Driver());
    ~SerialLink() override;
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    void SetSettings(std::string_view settings) override;
    void SetCommPort(std::int16_t port) override;
    bool PortOpen() const override;
    void SetPortOpen(bool open) override;
    void Output(std::uint8_t byte) override;

    // The name of the device that port n stands for on this host, as bytes.
    static QByteArray DeviceFor(std::int16_t port);
    // The most bytes that may wait for the line: what it sends in about 2 s.
    long StallLimit() const { return stall_limit_; }

private:
    void Open();
    // QSerialPort's open of the checked device, its refusals told as failures.
    void OpenDevice(const QString& name, const QByteArray& real);
    void Close();
    [[noreturn]] void Stalled(const QString& why);

    QSerialPort port_;
    // What else holds the port for this panel alone while it is open, where
    // the system's open does not (a named claim on Windows).
    std::shared_ptr<void> claim_;
    OutputQueue queue_;
    std::int16_t comm_port_ = 1;
    QString device_;  // as given, for messages
    long stall_limit_ = 1920;
};

}  // namespace kelvoria

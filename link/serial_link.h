#pragma once

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <functional>
#include <memory>

#include "line_settings.h"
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
// never read. What waits ahead of the line is kept short: while the queue is
// full, a write waits for the line to take a byte, and a line that takes
// nothing for 2 s is reported as stalled. Closing waits a bounded time for
// the line to take what is queued.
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
    // The queue ahead of the line at which a write waits for the line to take
    // a byte: what the line sends in about 100 ms, one byte at least.
    long QueueLimit() const;

private:
    void Open();
    // QSerialPort's open of the checked device, its refusals told as failures.
    void OpenDevice(const QString& name);
    void Close();
    // Returns once the queue ahead of the line has room for one more byte;
    // a line that takes nothing meanwhile for 2 s has stalled.
    void WaitForRoom();
    [[noreturn]] void Stalled(const QString& why);
    // Waits, with a bound, until fewer than QueueLimit() bytes are queued.
    void WaitForRoom(int fd);
    // Waits, with a bound, until the system's buffer takes a byte again.
    void WaitUntilWritable(int fd);

    QSerialPort port_;
    // What else holds the port for this panel alone while it is open, where
    // the system's open does not (a named claim on Windows).
    std::shared_ptr<void> claim_;
    OutputQueue queue_;
    std::int16_t comm_port_ = 1;
    QString device_;     // as given, for messages
    LineSettings line_;  // as last set
};

}  // namespace kelvoria

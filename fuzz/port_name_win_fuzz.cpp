// KELVORIA_PORT1 as Windows takes it (UTF-8 here, as the panel's
// environment gives it): the COM port it stands for, the name the system
// opens and the claim's name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "port_name_win.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvoria::port_name_win;
    const QString name =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<QString> port = ComPortName(name);
    if (!port) {
        return 0;
    }
    // One spelling: COM and a number, which reads back as itself, however
    // the name was written.
    if (!port->startsWith(QStringLiteral("COM")) || ComPortName(*port) != port ||
        ComPortName(QStringLiteral("\\\\.\\") + port->toLower() + QStringLiteral(": ")) != port) {
        std::abort();
    }
    const QString claim = ClaimName(*port);
    const QString prefix = QStringLiteral("Global\\");
    // One object in the global namespace, whatever the name held.
    if (!claim.startsWith(prefix) || claim.mid(prefix.size()).contains('\\') ||
        !SystemName(*port).endsWith(*port)) {
        std::abort();
    }
    return 0;
}

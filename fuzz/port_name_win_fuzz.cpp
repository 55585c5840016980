// KELVORIA_PORT1 as Windows takes it (UTF-8 here, as the panel's
// environment gives it): the name the system opens and the claim's name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "port_name_win.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvoria::port_name_win;
    const QString name =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString system = SystemName(name);
    if (!system.startsWith(QStringLiteral("\\\\.\\")) || !system.endsWith(name)) {
        std::abort();
    }
    const QString claim = ClaimName(name);
    const QString prefix = QStringLiteral("Global\\");
    // One object in the global namespace, whatever the name holds.
    if (!claim.startsWith(prefix) || claim.mid(prefix.size()).contains('\\')) {
        std::abort();
    }
    // A name and the same name in the device namespace are one port.
    if (!name.contains('\\') && ClaimName(system) != claim) {
        std::abort();
    }
    return 0;
}

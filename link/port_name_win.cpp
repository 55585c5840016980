#include "port_name_win.h"

namespace kelvoria::port_name_win {

QString SystemName(const QString& name) {
    const QString prefix = QStringLiteral("\\\\.\\");
    return name.startsWith(prefix) ? name : prefix + name;
}

QString ClaimName(const QString& shown) {
    QString port = shown.toUpper();
    port.remove(QStringLiteral("\\\\.\\"));
    port.replace('\\', '_');
    return QStringLiteral("Global\\Kelvoria Shutter Display ") + port;
}

}  // namespace kelvoria::port_name_win

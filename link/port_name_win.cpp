/*
 * Reads a name given for port 1 into the one spelling "COMn", then builds from that spelling the
 * device-namespace path the system opens and the name of the per-port claim, all as text with no
 * system call.
 */
#include "port_name_win.h"

#include <QRegularExpression>

namespace kelvoria::port_name_win {

std::optional<QString> ComPortName(const QString& given) {
    QString name = given.trimmed();
    // Only the first matching prefix is removed: "\\.\com3:" becomes "com3:", then "com3" once the
    // colon goes, and matches.
    for (const QString& prefix : {QStringLiteral("\\\\.\\"), QStringLiteral("//./")}) {
        if (name.startsWith(prefix)) {
            name = name.mid(prefix.size());
            break;
        }
    }
    if (name.endsWith(':')) {
        name.chop(1);
    }
    // COM1 to COM9999: no leading zero, which would name no port.
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,3})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = com.match(name);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // "COM" is written in capitals before the captured digits, so "com12" and "COM12" open and
    // claim the same name.
    return QStringLiteral("COM") + match.captured(1);
}

QString SystemName(const QString& port) {
    return QStringLiteral("\\\\.\\") + port;
}

QString ClaimName(const QString& port) {
    return QStringLiteral("Global\\Kelvoria Shutter Display ") + port;
}

}  // namespace kelvoria::port_name_win

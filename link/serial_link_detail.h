#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <string>

#include "failure.h"

// What the serial link's platform files share.
namespace kelvoria::detail {

// Bytes still queued at close get this long to leave, so a stuck line
// cannot hang the exit; the stall limit is what the line sends in as long.
inline constexpr std::chrono::milliseconds kDrainTimeout{2000};

// What may wait ahead of the line: what it sends in this long. A stop or
// ALL CLOSE then reaches the controller about this soon after the routine's
// last byte before it.
inline constexpr std::chrono::milliseconds kQueueAhead{100};

// How often a full queue's count is looked at while the panel waits for it.
inline constexpr std::chrono::milliseconds kQueueCheck{5};

inline std::string Text(const QString& s) {
    return s.toStdString();
}

[[noreturn]] inline void Fail(FailureCode code, const QString& device, const QString& why) {
    throw PanelFailure(code, Text(device + ": " + why));
}

// "1 byte", "2 bytes".
inline QString Bytes(qint64 count) {
    return count == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(count);
}

// What a line that did not drain within kDrainTimeout still held was dropped
// at close: the controller missed those commands.
[[noreturn]] inline void FailDropped(const QString& device, qint64 queued) {
    Fail(FailureCode::CloseFailed, device,
         QStringLiteral("%1 still waiting for the line after %2 s %3 dropped")
             .arg(Bytes(queued))
             .arg(kDrainTimeout.count() / 1000)
             .arg(queued == 1 ? QStringLiteral("was") : QStringLiteral("were")));
}

// The device port n names on this system when KELVORIA_PORT1 does not say.
QByteArray DefaultDevice(std::int16_t port);

}  // namespace kelvoria::detail

#include "frame_extents.h"

namespace kelvoria {

// Elsewhere the frame is known only once the window is shown.
std::optional<QMarginsF> AskFrameExtents(QWidget&) {
    return std::nullopt;
}

std::optional<QMarginsF> PublishedFrameExtents(QWidget&, const QByteArray&, void*) {
    return std::nullopt;
}

}  // namespace kelvoria

#pragma once

#include <QMargins>
#include <optional>

class QWidget;

namespace kelvoria {

// The frame the window manager will put around a top-level window that has
// not been shown yet, as it answers _NET_REQUEST_FRAME_EXTENTS. Nothing when
// the desktop is not X11, the window manager does not offer the request, or
// it gives no answer within a fraction of a second.
std::optional<QMargins> AskFrameExtents(QWidget& window);

}  // namespace kelvoria

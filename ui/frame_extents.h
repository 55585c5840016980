#pragma once

#include <QByteArray>
#include <QMarginsF>
#include <optional>

class QWidget;

namespace kelvoria {

// Frames are in the window's own (device-independent) pixels: the window
// manager counts in the screen's pixels, which a scale factor makes differ.

// The frame the window manager will put around a top-level window that has
// not been shown yet, as it answers _NET_REQUEST_FRAME_EXTENTS. Nothing when
// the desktop is not X11, the window manager does not offer the request, or
// it gives no answer within a fraction of a second. On Windows, the frame the
// system gives the window, which it knows before the show.
std::optional<QMarginsF> AskFrameExtents(QWidget& window);

// The frame the window manager has just published for the window, when a
// native event of the window's (QWidget::nativeEvent) is that publication; on
// Windows, the frame as drawn, when the event is the window's being shown.
std::optional<QMarginsF> PublishedFrameExtents(QWidget& window, const QByteArray& event_type,
                                               void* message);

}  // namespace kelvoria

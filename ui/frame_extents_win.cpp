#include <windows.h>

#include <dwmapi.h>

#include <QWidget>

#include "frame_extents.h"

namespace kelvoria {

namespace {

// The frame around the window's client area as the system has it, in the
// window's own pixels: the window's rectangle, which Windows knows from the
// window's style and the screen's scale as soon as the native window exists,
// shown or not. Once the window is shown, the frame as the desktop draws it:
// Windows 10 and later count invisible resize borders in the window's
// rectangle, which the compositor's bounds leave out.
std::optional<QMarginsF> SystemFrame(QWidget& window) {
    const auto hwnd = HWND(window.winId());
    RECT outer;
    RECT client;
    POINT origin{0, 0};
    if (!GetWindowRect(hwnd, &outer) || !GetClientRect(hwnd, &client) ||
        !ClientToScreen(hwnd, &origin)) {
        return std::nullopt;
    }
    RECT drawn;
    if (window.isVisible() &&
        SUCCEEDED(DwmGetWindowAttribute(hwnd, DWMWA_EXTENDED_FRAME_BOUNDS, &drawn, sizeof drawn))) {
        outer = drawn;
    }
    const QMarginsF frame(origin.x - outer.left, origin.y - outer.top,
                          outer.right - (origin.x + client.right),
                          outer.bottom - (origin.y + client.bottom));
    return frame / window.devicePixelRatioF();
}

}  // namespace

std::optional<QMarginsF> AskFrameExtents(QWidget& window) {
    if (!window.isWindow()) {
        return std::nullopt;
    }
    return SystemFrame(window);
}

// The window has just been shown: its frame as drawn.
std::optional<QMarginsF> PublishedFrameExtents(QWidget& window, const QByteArray& event_type,
                                               void* message) {
    if (event_type != "windows_generic_MSG") {
        return std::nullopt;
    }
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_WINDOWPOSCHANGED ||
        !(reinterpret_cast<const WINDOWPOS*>(msg->lParam)->flags & SWP_SHOWWINDOW)) {
        return std::nullopt;
    }
    return SystemFrame(window);
}

}  // namespace kelvoria

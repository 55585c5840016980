#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "key_state.h"

#include <xcb/xcb.h>

namespace kelvoria {

// On X11 a key event's native scan code is its key code, and the server
// keeps one bit per key code of what is down now.
std::optional<bool> KeyHeldNow(quint32 native_scan_code, quint32) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || native_scan_code == 0 || native_scan_code > 255) {
        return std::nullopt;
    }
    std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keymap(
        xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr), &std::free);
    if (!keymap) {
        return std::nullopt;
    }
    return (keymap->keys[native_scan_code / 8] >> (native_scan_code % 8) & 1) != 0;
}

}  // namespace kelvoria

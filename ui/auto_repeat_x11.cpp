/*
 * Turns on detectable auto-repeat for this client through Qt's X11 connection: it needs a
 * connection, the XKB extension present, XKB 1.0 agreed, then sets the per-client flag. Any failed
 * step returns false with nothing asked of the server.
 */
#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "auto_repeat.h"

#include <xcb/xcb.h>
// The XKB header names a member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace kelvoria {

namespace {
// Holds an xcb reply, which the caller must release with std::free.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;
}  // namespace

bool AskDetectableAutoRepeat() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) {
        return false;
    }
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(c, &xcb_xkb_id);
    if (!xkb || !xkb->present) {
        return false;
    }
    // XKB requests need version 1.0 agreed first; a null reply means an error.
    Owned<xcb_xkb_use_extension_reply_t> use(
        xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr), &std::free);
    if (!use || !use->supported) {
        return false;
    }
    // Per connection: only this program's keys change.
    constexpr std::uint32_t kDetectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    Owned<xcb_xkb_per_client_flags_reply_t> flags(
        xcb_xkb_per_client_flags_reply(
            c,
            xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, kDetectable, kDetectable, 0, 0, 0),
            nullptr),
        &std::free);
    // True only when the reply shows the flag now set.
    return flags && (flags->value & kDetectable) != 0;
}

}  // namespace kelvoria

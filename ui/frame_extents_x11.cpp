/*
 * Reads the X11 window manager's frame extents for a window. Before the window is shown, it sends
 * a _NET_REQUEST_FRAME_EXTENTS message to the root and polls _NET_FRAME_EXTENTS until the property
 * appears or the bound runs out. After the show, it recognises the property-change event that
 * publishes the extents. Both paths share Atom, which interns a name, and Extents, which reads and
 * scales the four values.
 */
#include "frame_extents.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace kelvoria {

namespace {

// How long the window manager has to answer; a window manager that offers
// the request answers within a round trip or two.
constexpr auto kAnswerBound = std::chrono::milliseconds(300);
// With this sleep between reads, the 300 ms bound allows at most about 150 reads.
constexpr auto kPollEvery = std::chrono::milliseconds(2);

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name),
                              nullptr),
        &std::free);
    // With no reply from the server the result is XCB_ATOM_NONE, which callers treat as the
    // feature being unavailable.
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool Offers(xcb_connection_t* c, xcb_window_t root, xcb_atom_t request) {
    const xcb_atom_t supported = Atom(c, "_NET_SUPPORTED");
    // Reads up to 4096 32-bit values of the root's supported-atoms list.
    Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32) {
        return false;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, hence the division by the atom size.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == request) {
            return true;
        }
    }
    return false;
}

// In the window's own pixels: the property is in the screen's.
std::optional<QMarginsF> Extents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t extents,
                                 qreal device_pixel_ratio) {
    Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    // Only exactly four 32-bit values (16 bytes) are accepted; a missing or malformed property
    // gives nothing, so the poll tries again.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
        return std::nullopt;
    }
    // left, right, top, bottom
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The property runs left, right, top, bottom, but QMarginsF takes left, top, right, bottom. At
    // scale 2, extents 4, 4, 30, 4 give margins 2, 15, 2, 2.
    return QMarginsF(v[0], v[2], v[1], v[3]) / device_pixel_ratio;
}

}  // namespace

std::optional<QMarginsF> AskFrameExtents(QWidget& window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window.isWindow()) {
        return std::nullopt;
    }
    xcb_connection_t* c = x11->connection();
    if (!c) {
        return std::nullopt;  // an X11 application interface without an X11 display
    }
    const auto id = xcb_window_t(window.winId());  // creates the native window, still unmapped
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
    if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE || !Offers(c, root, request)) {
        return std::nullopt;
    }

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    // Sent to the root with the substructure masks, so the window manager, which selects those
    // events there, receives the request.
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);

    // Polled rather than waited for as an event: the events on this
    // connection belong to Qt's own loop.
    const auto deadline = std::chrono::steady_clock::now() + kAnswerBound;
    for (;;) {
        if (auto answer = Extents(c, id, extents, window.devicePixelRatioF())) {
            return answer;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPollEvery);
    }
}

std::optional<QMarginsF> PublishedFrameExtents(QWidget& window, const QByteArray& event_type,
                                               void* message) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || event_type != "xcb_generic_event_t") {
        return std::nullopt;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client, so it is masked off before the type is
    // compared.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
        return std::nullopt;
    }
    xcb_connection_t* c = x11->connection();
    // Interned once, on the first property event to reach here, and reused after that.
    static const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    // Only a new value of this window's frame extents counts; deletions, other windows and other
    // properties are ignored.
    if (change->atom != extents || change->state != XCB_PROPERTY_NEW_VALUE ||
        change->window != xcb_window_t(window.winId())) {
        return std::nullopt;
    }
    // Re-read from the server, because the notify event names the property but does not carry its
    // value.
    return Extents(c, change->window, extents, window.devicePixelRatioF());
}

}  // namespace kelvoria

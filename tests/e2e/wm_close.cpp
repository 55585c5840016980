// Asks a window to close as the window manager does when its close button is
// pressed: the WM_DELETE_WINDOW message of the WM_PROTOCOLS protocol. Unlike
// a key binding of the window manager, it needs no focus and no frame.
//
//   kelvoria-wm-close WINDOW
//
// Status 0: the X server has taken the request; 1: no such window; 2: bad
// arguments or no display.

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelvoria-wm-close WINDOW\n");
        return 2;
    }
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "kelvoria-wm-close: no display\n");
        return 2;
    }
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(c, "WM_PROTOCOLS");
    message.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Waits for the server to take the request before disconnecting: a
    // request still unread when the connection closes may be dropped, and
    // the window then never hears of it.
    std::unique_ptr<xcb_generic_error_t, FreeDeleter> error(
        xcb_request_check(c, xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                    reinterpret_cast<const char*>(&message))));
    xcb_disconnect(c);
    if (error) {
        std::fprintf(stderr, "kelvoria-wm-close: no window %s (X error %d)\n", argv[1],
                     error->error_code);
        return 1;
    }
    return 0;
}

// Puts a number of left clicks straight into a window's event queue, all at
// once: unlike clicks through the X server's input queue, none can be dropped
// on the way, so a test can count what the program did with each of them.
//
//   kelvoria-queue-clicks WINDOW X Y COUNT
//
// X and Y are in the window's own pixels. Status 0: sent; 2: bad arguments or
// no display.

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

void Send(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, std::uint8_t type,
          std::int16_t x, std::int16_t y, std::int16_t root_x, std::int16_t root_y,
          xcb_timestamp_t time, std::uint16_t state) {
    xcb_button_press_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = type;
    event.detail = 1;
    event.time = time;
    event.root = root;
    event.event = window;
    event.root_x = root_x;
    event.root_y = root_y;
    event.event_x = x;
    event.event_y = y;
    event.state = state;
    event.same_screen = 1;
    const std::uint32_t mask =
        type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE;
    xcb_send_event(c, 0, window, mask, reinterpret_cast<const char*>(&event));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: kelvoria-queue-clicks WINDOW X Y COUNT\n");
        return 2;
    }
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    const auto x = static_cast<std::int16_t>(std::atoi(argv[2]));
    const auto y = static_cast<std::int16_t>(std::atoi(argv[3]));
    const long count = std::strtol(argv[4], nullptr, 10);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) || count < 0) {
        std::fprintf(stderr, "kelvoria-queue-clicks: no display\n");
        return 2;
    }
    std::unique_ptr<xcb_translate_coordinates_reply_t, FreeDeleter> place(
        xcb_translate_coordinates_reply(
            c,
            xcb_translate_coordinates(c, window,
                                      xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, x, y),
            nullptr));
    if (!place) {
        std::fprintf(stderr, "kelvoria-queue-clicks: no window %s\n", argv[1]);
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Time stamps a second apart: no two clicks make a double-click.
    xcb_timestamp_t time = 1;
    for (long i = 0; i < count; ++i) {
        Send(c, root, window, XCB_BUTTON_PRESS, x, y, place->dst_x, place->dst_y, time, 0);
        Send(c, root, window, XCB_BUTTON_RELEASE, x, y, place->dst_x, place->dst_y, time + 50,
             XCB_BUTTON_MASK_1);
        time += 1000;
    }
    // A round trip before disconnecting: requests still unread when the
    // connection closes may be dropped, and with them the last clicks.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return 0;
}

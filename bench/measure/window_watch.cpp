/*
 * Finds a process's window as it becomes viewable, and records when each window watched since its
 * creation was first drawn into. The constructor subscribes to the root's substructure events and
 * checks that the server has DAMAGE. Read drains the event queue: it puts a structure watch and a
 * damage object on each new top-level window, fills first_drawn_ from damage events, and searches
 * the subtree of each mapped window. WaitFor pairs Read with a periodic sweep of the whole tree,
 * and WaitForPaint drains the queue until the window has an entry. Both sleep in poll on the
 * display connection between passes.
 */
#include "window_watch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <stdexcept>

namespace kelvoria::bench {

namespace {
// Windows vanish while we look at them (the splash, openbox's own); that is
// expected and not an error.
int IgnoreXErrors(Display*, XErrorEvent*) {
    // This replaces Xlib's default handler, which ends the program. Calls on windows that have
    // gone then just return failure, and Search and Matches treat that as no match.
    return 0;
}

// Top level, openbox frame, its inner window, the client.
constexpr int kMaxDepth = 4;
}  // namespace

// These are the Xlib handles, held behind an opaque pointer in the header. damage_event is the
// DAMAGE extension's first event number, and XDamageNotify is added to it to get the notify type.
struct WindowWatch::Handles {
    Display* display;
    Window root;
    Atom pid, net_name, utf8;
    int damage_event;
};

WindowWatch::WindowWatch() : x_(new Handles{}) {
    x_->display = XOpenDisplay(nullptr);
    if (!x_->display) {
        // A constructor that throws never runs the destructor, so Handles is freed here by hand.
        delete x_;
        throw std::runtime_error("cannot open the X display (is DISPLAY set?)");
    }
    XSetErrorHandler(IgnoreXErrors);
    x_->root = DefaultRootWindow(x_->display);
    x_->pid = XInternAtom(x_->display, "_NET_WM_PID", False);
    x_->net_name = XInternAtom(x_->display, "_NET_WM_NAME", False);
    x_->utf8 = XInternAtom(x_->display, "UTF8_STRING", False);
    int damage_error = 0;
    if (!XDamageQueryExtension(x_->display, &x_->damage_event, &damage_error)) {
        XCloseDisplay(x_->display);
        delete x_;
        throw std::runtime_error("the X server has no DAMAGE extension");
    }
    // Frames and override-redirect windows are the root's children; clients
    // start there too before the window manager takes them in.
    XSelectInput(x_->display, x_->root, SubstructureNotifyMask);
    // XSync makes the root selection take effect on the server before the constructor returns, so
    // windows created after that are reported.
    XSync(x_->display, False);
}

WindowWatch::~WindowWatch() {
    XCloseDisplay(x_->display);
    delete x_;
}

// Fetches up to 1024 32-bit units of a property and returns it as text. Format-8 data comes back
// as raw bytes, and format 32 as the decimal of its first item, which is how _NET_WM_PID compares
// with std::to_string(pid). Any other format, a missing property or a failed call gives an empty
// string.
std::string WindowWatch::Property(unsigned long window, unsigned long atom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(x_->display, window, atom, 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        if (format == 8) {
            value.assign(reinterpret_cast<char*>(data), count);
        } else if (format == 32 && count > 0) {
            value = std::to_string(*reinterpret_cast<unsigned long*>(data));
        }
        XFree(data);
    }
    return value;
}

// A window without _NET_WM_PID never matches, because its empty text never equals a number. When
// the title is not empty, _NET_WM_NAME is compared, or WM_NAME when _NET_WM_NAME is empty.
bool WindowWatch::Matches(unsigned long window, pid_t pid, const std::string& title) {
    if (Property(window, x_->pid) != std::to_string(pid)) {
        return false;
    }
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x_->display, window, &a) || a.map_state != IsViewable) {
        return false;
    }
    if (title.empty()) {
        return true;
    }
    const std::string net = Property(window, x_->net_name);
    return (net.empty() ? Property(window, XA_WM_NAME) : net) == title;
}

// Searches depth-first. A window that is not viewable cuts off its whole subtree, since none of
// its descendants can be viewable. The root is never tested itself. Started at depth 0, a client
// at depth 3 is tested and recursed into, while its children at depth 4 are tested but not
// descended into.
std::optional<unsigned long> WindowWatch::Search(unsigned long top, pid_t pid,
                                                 const std::string& title, int depth) {
    if (top != x_->root) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(x_->display, top, &a) || a.map_state != IsViewable) {
            return std::nullopt;
        }
        if (Matches(top, pid, title)) {
            return top;
        }
    }
    if (depth >= kMaxDepth) {
        return std::nullopt;
    }
    Window root_return, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x_->display, top, &root_return, &parent, &children, &count)) {
        return std::nullopt;
    }
    std::optional<unsigned long> found;
    // XQueryTree lists children from bottom to top, so counting down reaches the upper windows
    // first.
    for (unsigned int i = count; i-- > 0 && !found;) {  // topmost first
        found = Search(children[i], pid, title, depth + 1);
    }
    if (children) {
        XFree(children);
    }
    return found;
}

// Never blocks: it handles only what XPending reports is already queued. A pid of 0 turns matching
// off, so it only gathers damage. A returned match leaves the later events queued for the next
// call. Damage is stamped with woke, the start of the pass, not with each event's arrival.
std::optional<unsigned long> WindowWatch::Read(pid_t pid, const std::string& title,
                                               Clock::time_point woke) {
    Display* d = x_->display;
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == CreateNotify && e.xcreatewindow.parent == x_->root) {
            // A client's own map reaches us even after it is reparented.
            XSelectInput(d, e.xcreatewindow.window, StructureNotifyMask);
            // Before the window is mapped, so before anyone can draw into it.
            // The server hands window numbers out again to later programs.
            first_drawn_.erase(e.xcreatewindow.window);
            // emplace leaves an existing entry untouched, so only the first drawing's time is
            // kept.
            XDamageCreate(d, e.xcreatewindow.window, XDamageReportNonEmpty);
            XFlush(d);
        } else if (e.type == x_->damage_event + XDamageNotify) {
            first_drawn_.emplace(reinterpret_cast<XDamageNotifyEvent&>(e).drawable, woke);
        } else if (e.type == MapNotify && pid > 0) {
            // Depth 1 treats the mapped window as a child of the root, so up to three levels below
            // it are tested.
            if (auto w = Search(e.xmap.window, pid, title, 1)) {
                return w;
            }
        }
    }
    return std::nullopt;
}

void WindowWatch::Sleep(Clock::time_point until) {
    // ceil keeps the wait from ending before until: 2.3 ms left becomes a 3 ms poll. A time
    // already past gives 0, so poll returns at once. Data arriving on the display connection ends
    // the sleep early.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    pollfd fd{ConnectionNumber(x_->display), POLLIN, 0};
    poll(&fd, 1, int(std::max<long long>(0, wait.count())));
}

std::optional<WindowWatch::Seen> WindowWatch::WaitFor(pid_t pid, const std::string& title,
                                                      Clock::time_point deadline) {
    // Starting at now makes the first pass also sweep, which finds a window that was already
    // viewable.
    auto next_sweep = Clock::now();
    for (;;) {
        const auto woke = Clock::now();
        if (auto w = Read(pid, title, woke)) {
            return Seen{*w, woke};
        }
        if (woke >= next_sweep) {
            // Should a map slip past the events, a sweep still finds it, late.
            if (auto w = Search(x_->root, pid, title, 0)) {
                ++sweep_catches_;
                return Seen{*w, woke};
            }
            next_sweep = woke + kSweep;
        }
        // The deadline is checked only after a read, so a map that arrives just before it is still
        // reported.
        if (woke >= deadline) {
            return std::nullopt;
        }
        Sleep(std::min(deadline, next_sweep));
    }
}

// Only a window whose creation Read saw can get an answer. The time may come from an earlier
// WaitFor pass that read the damage event.
std::optional<Clock::time_point> WindowWatch::WaitForPaint(unsigned long window,
                                                           Clock::time_point deadline) {
    for (;;) {
        const auto woke = Clock::now();
        Read(0, "", woke);
        if (const auto drawn = first_drawn_.find(window); drawn != first_drawn_.end()) {
            return drawn->second;
        }
        if (woke >= deadline) {
            return std::nullopt;
        }
        Sleep(deadline);
    }
}

}  // namespace kelvoria::bench

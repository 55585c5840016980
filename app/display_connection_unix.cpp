// The X11 connection through Qt's public native interface; the Wayland one
// through the platform's native resources (Qt 6.4 has no public interface
// for it yet), asked of libwayland.
#include <dlfcn.h>
#include <qpa/qplatformnativeinterface.h>
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <cstring>

#include "display_connection.h"

namespace kelvoria::display_connection {

namespace {

Probe X11(xcb_connection_t* connection) {
    return [connection]() -> std::optional<std::string> {
        if (const int error = ::xcb_connection_has_error(connection)) {
            return "X11 connection error " + std::to_string(error);
        }
        return std::nullopt;
    };
}

// Asked of the copy of libwayland that Qt's Wayland plugin has loaded: on X11
// the program never loads it at all.
Probe Wayland(void* display) {
    using GetError = int (*)(void*);
    void* library = ::dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    auto get_error =
        library ? reinterpret_cast<GetError>(::dlsym(library, "wl_display_get_error")) : nullptr;
    if (!get_error) {
        return [] { return std::optional<std::string>(); };
    }
    return [display, get_error]() -> std::optional<std::string> {
        if (const int error = get_error(display)) {
            return "Wayland connection: " + std::string(std::strerror(error));
        }
        return std::nullopt;
    };
}

}  // namespace

Probe OfApplication() {
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (xcb_connection_t* connection = x11->connection()) {
            return X11(connection);
        }
    }
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        if (QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface()) {
            if (void* display =
                    native->nativeResourceForIntegration(QByteArrayLiteral("wl_display"))) {
                return Wayland(display);
            }
        }
    }
    return [] { return std::optional<std::string>(); };
}

}  // namespace kelvoria::display_connection

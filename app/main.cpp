#include <QApplication>
#include <memory>

#include "app/ending.h"
#include "app/panel.h"
#include "app/qt_host.h"
#include "link/serial_link.h"
#include "ui/fonts.h"
#include "ui/form1_window.h"
#include "ui/sound_control.h"
#include "ui/splash_window.h"

namespace {

// The main window with everything it drives, created when first shown.
struct MainPanel {
    kelvoria::SerialLink port;
    kelvoria::QtEventPump pump;
    kelvoria::QtLifecycle lifecycle;
    kelvoria::Form1Window window;
    kelvoria::Panel panel{window, port, pump, lifecycle};

    MainPanel() { window.Attach(&panel); }
};

}  // namespace

int main(int argc, char* argv[]) {
    kelvoria::ending::Install();
    QApplication app(argc, argv);
    kelvoria::ending::StartWatching();
    QApplication::setApplicationName(QStringLiteral("Kelvoria Shutter Display"));
    QApplication::setApplicationVersion(QStringLiteral(KELVORIA_VERSION));
    // Lets the desktop match the windows with the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.kelvoria.shutter_display"));
    QApplication::setQuitOnLastWindowClosed(false);
    kelvoria::RegisterFontSubstitutes();

    std::unique_ptr<MainPanel> main_panel;
    const auto show_main = [&main_panel] {
        if (!main_panel) {
            main_panel = std::make_unique<MainPanel>();
            kelvoria::ending::SetPanel(&main_panel->panel);
            main_panel->panel.Load();
        }
        main_panel->window.show();
    };
    auto* splash = new kelvoria::SplashWindow(show_main);
    splash->Form_Load();
    splash->show();
    const int status = app.exec();
    if (kelvoria::SoundControl::RunningThreads() > 0) {
        // The sound thread may be stuck in the sound library (a hung server,
        // a file that never answers): end without waiting for it.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }
    return status;
}

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "command_line.h"
#include "ending.h"
#include "fonts.h"
#include "form1_window.h"
#include "panel.h"
#include "qt_host.h"
#include "serial_link.h"
#include "sound_control.h"
#include "splash_window.h"

namespace {

// The main window with everything it drives, created when first shown.
struct MainPanel {
    kelvoria::SerialLink port;
    kelvoria::QtEventPump pump;
    kelvoria::QtLifecycle lifecycle;
    kelvoria::Form1Window window;
    kelvoria::Panel panel{window, port, pump, lifecycle};

    MainPanel() {
        // Every entry is guarded: a failure in a handler is shown once and
        // ends the program with the port closed.
        QObject::connect(&window, &kelvoria::Form1Window::Activated, &window,
                         [this](kelvoria::Control control) { panel.Click(control); });
        QObject::connect(&window, &kelvoria::Form1Window::CloseRequested, &window,
                         [this] { panel.Terminate(); });
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    if (const auto status = kelvoria::AnswerCommandLine(argc, argv)) {
        return *status;
    }
    kelvoria::ending::Install();
    QApplication app(argc, argv);
    kelvoria::ending::StartWatching();
    QApplication::setApplicationName(QStringLiteral(KELVORIA_APP_NAME));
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
            main_panel->window.AskFrame();
            main_panel->panel.Load();
        }
        main_panel->window.show();
    };
    // The start-up sound and its thread: held until the splash is painted,
    // so that loading the sound library never competes with the first window.
    kelvoria::SoundControl sound;
    sound.HoldCommands();
    auto* splash = new kelvoria::SplashWindow(sound, show_main);
    QObject::connect(splash, &kelvoria::SplashWindow::Painted, &app,
                     [&sound] { sound.ReleaseCommands(); });
    splash->Form_Load();
    splash->show();
    const int status = app.exec();
    if (!sound.Finish()) {
        // The player has broken its own bounds: end without its thread.
        std::fprintf(stderr,
                     "Kelvoria Shutter Display: the sound did not stop within %lld ms; ending "
                     "without it\n",
                     static_cast<long long>(kelvoria::SoundControl::kFinishBound.count()));
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }
    return status;
}

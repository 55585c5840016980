#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "command_line.h"
#include "ending.h"
#include "ending_hook.h"
#include "failure.h"
#include "fonts.h"
#include "form1_window.h"
#include "panel.h"
#include "qt_host.h"
#include "serial_link.h"
#include "signal_watch.h"
#include "sound_control.h"
#include "splash_window.h"
#include "system_limits.h"
#include "voice.h"

namespace {

// The main window with everything it drives, created when first shown.
struct MainPanel {
    kelvoria::SerialLink port;
    kelvoria::QtEventPump pump;
    kelvoria::Ending& ending;
    kelvoria::QtLifecycle lifecycle{ending};
    kelvoria::Form1Window window;
    kelvoria::Panel panel{window, port, pump, lifecycle};

    explicit MainPanel(kelvoria::Ending& ending_owner) : ending(ending_owner) {
        ending.Attach(panel);
        // Every entry is guarded: a failure in a handler is shown once and
        // ends the program with the port closed.
        QObject::connect(&window, &kelvoria::Form1Window::Activated, &window,
                         [this](kelvoria::Control control) { panel.Click(control); });
        QObject::connect(&window, &kelvoria::Form1Window::CloseRequested, &window,
                         [this] { panel.Terminate(); });
    }
    ~MainPanel() { ending.Detach(); }
    MainPanel(const MainPanel&) = delete;
    MainPanel& operator=(const MainPanel&) = delete;
};

}  // namespace

int main(int argc, char* argv[]) {
    if (const auto status = kelvoria::AnswerCommandLine(argc, argv)) {
        return *status;
    }
    // Before the application object: nothing that ends the program is missed
    // while Qt starts.
    kelvoria::QtEndingHost ending_host;
    kelvoria::Ending ending(ending_host);
    const kelvoria::EndingHook hook(ending);
    kelvoria::SignalWatch watch;
    // The machine's limits met now, in one line, rather than as a window
    // that never paints.
    if (const auto short_of = kelvoria::system_limits::Check()) {
        kelvoria::Say(
            kelvoria::PanelFailure(kelvoria::FailureCode::SystemLimit, *short_of).message());
        return 1;
    }
    QApplication app(argc, argv);
    if (const auto status = kelvoria::RefuseLeftovers(argc, argv)) {
        return *status;
    }
    ending.Started();
    watch.Start();
    QApplication::setApplicationName(QStringLiteral(KELVORIA_APP_NAME));
    QApplication::setApplicationVersion(QStringLiteral(KELVORIA_VERSION));
    // Lets the desktop match the windows with the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.kelvoria.shutter_display"));
    QApplication::setQuitOnLastWindowClosed(false);
    kelvoria::RegisterFontSubstitutes();

    std::unique_ptr<MainPanel> main_panel;
    QObject::connect(&watch, &kelvoria::SignalWatch::EndRequested, &app, [&main_panel] {
        if (main_panel) {
            main_panel->panel.EndRequested();
        }
        // Before the main window nothing is open and no handler is nested: the
        // event loop returns, and the sound's thread is finished below.
        QCoreApplication::exit(0);
    });
    const auto show_main = [&main_panel, &ending] {
        if (!main_panel) {
            main_panel = std::make_unique<MainPanel>(ending);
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
    const int status = QApplication::exec();
    ending.LoopReturned();
    if (!sound.Finish()) {
        // The player has broken its own bounds: end without its thread.
        kelvoria::Say("the sound did not stop within " +
                      std::to_string(kelvoria::SoundControl::kFinishBound.count()) +
                      " ms; ending without it");
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }
    return status;
}

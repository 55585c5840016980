// Started by ending_test: the program's own ending (its Ending, the hook Qt
// reaches it through, and the Qt host and lifecycle) with a panel whose port
// says "open" and "close" on standard output, then the end named by the first
// argument: "fatal" (a fatal message from Qt on the main thread),
// "fatal-thread" (the same from another thread while the main thread runs its
// event loop), "exit" (a library's exit()), or "loop" (the event loop
// returns). Qt's own arguments follow it.
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "ending.h"
#include "ending_hook.h"
#include "panel.h"
#include "qt_host.h"

namespace kelvoria {
namespace {

class SaidPort : public SerialControl {
public:
    void SetSettings(std::string_view) override {}
    void SetCommPort(std::int16_t) override {}
    bool PortOpen() const override { return open_; }
    void SetPortOpen(bool open) override {
        open_ = open;
        std::printf("%s\n", open ? "open" : "close");
        std::fflush(stdout);
    }
    void Output(std::uint8_t) override {}

private:
    bool open_ = false;
};

class NoWindow : public kelvoria::Display {
public:
    void Paint(Shape, Colour) override {}
    void AddExposureItem(std::string_view) override {}
    std::string ExposureText() const override { return {}; }
    float OuterWidth() const override { return 0; }
    float OuterHeight() const override { return 0; }
    float ScreenWidth() const override { return 0; }
    float ScreenHeight() const override { return 0; }
    void MoveTo(float, float) override {}
};

}  // namespace
}  // namespace kelvoria

int main(int argc, char* argv[]) {
    const std::string end = argc > 1 ? argv[1] : "";
    using namespace kelvoria;
    QtEndingHost host;
    Ending ending(host);
    const EndingHook hook(ending);
    QGuiApplication app(argc, argv);
    ending.Started();

    kelvoria::NoWindow window;
    SaidPort port;
    QtEventPump pump;
    QtLifecycle lifecycle(ending);
    Panel panel(window, port, pump, lifecycle);
    panel.Load();
    ending.Attach(panel);

    std::thread other;
    QTimer::singleShot(0, &app, [&end, &other] {
        if (end == "fatal") {
            qFatal("a fatal message from Qt");
        } else if (end == "fatal-thread") {
            other = std::thread([] { qFatal("a fatal message on a thread of Qt's"); });
        } else if (end == "exit") {
            std::exit(3);
        } else {
            QCoreApplication::exit(0);
        }
    });
    const int status = QGuiApplication::exec();
    ending.LoopReturned();
    ending.Detach();
    return status == 0 ? 4 : status;  // not reached with the panel attached
}

// Started by signal_watch_test with some standard descriptors closed: makes
// the watch as the panel does, says a line on standard error and waits a
// little. Ends with status 3 if that line was taken for an ending signal.
#include <QCoreApplication>
#include <QTimer>

#include "signal_watch.h"
#include "voice.h"

int main(int argc, char* argv[]) {
    kelvoria::SignalWatch watch;
    QCoreApplication app(argc, argv);
    watch.Start();
    QObject::connect(&watch, &kelvoria::SignalWatch::EndRequested, &app,
                     [] { QCoreApplication::exit(3); });
    kelvoria::Say("a line on standard error");
    QTimer::singleShot(300, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}

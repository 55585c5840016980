/*
 * The part of SignalWatch common to every system: construction, Start and destruction call the
 * system file's Catch, Watch and Release.
 */
#include "signal_watch.h"

#include <QMetaObject>
#include <QThread>

namespace kelvoria {

SignalWatch::SignalWatch() {
    Catch();
}

SignalWatch::~SignalWatch() {
    Release();
}

void SignalWatch::Start() {
    Watch();
}

void SignalWatch::RequestEnd() {
    if (QThread::currentThread() == thread()) {
        emit EndRequested();
        return;
    }
    QMetaObject::invokeMethod(this, &SignalWatch::EndRequested, Qt::QueuedConnection);
}

}  // namespace kelvoria

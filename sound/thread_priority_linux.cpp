// The sound thread's share of the processor on Linux, which sets the nice
// value per thread.
#include <sys/resource.h>
#include <unistd.h>

#include <QThread>

#include "sound_system.h"

namespace kelvoria {

void LowerPriorityOnStart(QThread& thread) {
    // Refused, the thread keeps the usual share: it only hands commands to
    // the player, which lowers its own.
    QObject::connect(
        &thread, &QThread::started, &thread,
        [] { (void)::setpriority(PRIO_PROCESS, ::gettid(), 19); }, Qt::DirectConnection);
}

}  // namespace kelvoria

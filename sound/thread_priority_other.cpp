// Elsewhere the thread's low priority (QThread::LowPriority) is all the
// share the system sets per thread.
#include <QThread>

#include "sound_system.h"

namespace kelvoria {

void LowerPriorityOnStart(QThread&) {}

}  // namespace kelvoria

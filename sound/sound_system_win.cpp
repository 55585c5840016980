// The start-up sound on Windows: its path is the system's own, and the
// thread's low priority is all the share the system sets.
#include <QDir>
#include <QThread>

#include "sound_control.h"
#include "sound_system.h"

namespace kelvoria {

QString SoundControl::HomeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QDir::homePath() : home;
}

QString SoundControl::LocalPath(const QString& windows_path) {
    return windows_path;
}

void LowerPriorityOnStart(QThread&) {}

}  // namespace kelvoria

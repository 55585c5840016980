// The start-up sound on Windows: its path is the system's own, the thread's
// low priority is all the share the system sets, and the player is the
// system's own, in a module loaded only when there is a file to play.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QThread>
#include <string>

#include "sound_control.h"
#include "sound_player.h"
#include "sound_system.h"
#include "voice.h"

namespace kelvoria {

QString SoundControl::HomeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QDir::homePath() : home;
}

QString SoundControl::LocalPath(const QString& windows_path) {
    return windows_path;
}

void LowerPriorityOnStart(QThread&) {}

std::unique_ptr<SoundPlayer> MakeSoundPlayer() {
    const QString candidate =
        QCoreApplication::applicationDirPath() + QStringLiteral("/" KELVORIA_SOUND_MODULE);
    QLibrary library(candidate);
    if (QFile::exists(candidate) && library.load()) {
        // The library stays loaded for the rest of the program: a player
        // left behind by a thread that would not end may still run its code.
        if (auto create =
                reinterpret_cast<CreateSoundPlayer>(library.resolve(kCreateSoundPlayer))) {
            return std::unique_ptr<SoundPlayer>(create());
        }
    }
    Say(std::string("the sound module ") + KELVORIA_SOUND_MODULE +
        " is missing; the splash is silent");
    return nullptr;
}

}  // namespace kelvoria

// The start-up sound on Windows: its path is the system's own, and the player
// is a process of its own, beside the program.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "player_process.h"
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

std::unique_ptr<SoundPlayer> MakeSoundPlayer() {
    const QString candidate =
        QCoreApplication::applicationDirPath() + QStringLiteral("/" KELVORIA_SOUND_PLAYER);
    if (QFileInfo(candidate).isFile()) {
        return std::make_unique<PlayerProcess>(candidate);
    }
    Say("the sound player " KELVORIA_SOUND_PLAYER " is missing; the splash is silent");
    return nullptr;
}

}  // namespace kelvoria

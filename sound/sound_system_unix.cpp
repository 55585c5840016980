// Where the start-up sound's file lies on a Unix host, and its player: a
// process of its own.
#include <pwd.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "player_process.h"
#include "sound_control.h"
#include "sound_system.h"
#include "voice.h"

namespace kelvoria {

QString SoundControl::HomeFolder() {
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
            home = QFile::decodeName(entry->pw_dir);
        }
    }
    return home.isEmpty() ? QDir::homePath() : home;
}

QString SoundControl::LocalPath(const QString& windows_path) {
    QString rest = windows_path;
    if (rest.size() >= 2 && rest[1] == ':') {
        rest = rest.mid(2);
    }
    rest.replace('\\', '/');
    QString root = qEnvironmentVariable("KELVORIA_DRIVE_C");
    if (root.isEmpty()) {
        root = HomeFolder();
    }
    return QDir::cleanPath(root + '/' + rest);
}

std::unique_ptr<SoundPlayer> MakeSoundPlayer() {
    // Beside the program in the build tree, else where the installation puts
    // it, relative to the program's folder.
    const QString dir = QCoreApplication::applicationDirPath();
    const QString candidates[] = {QDir::cleanPath(dir + QStringLiteral("/" KELVORIA_SOUND_PLAYER)),
                                  QDir::cleanPath(dir + QStringLiteral("/" KELVORIA_SOUND_PLAYER_DIR
                                                                       "/" KELVORIA_SOUND_PLAYER))};
    for (const QString& candidate : candidates) {
        if (const QFileInfo there(candidate); there.isFile() && there.isExecutable()) {
            return std::make_unique<PlayerProcess>(candidate);
        }
    }
    // Where it was looked for, and why it was not taken.
    for (const QString& candidate : candidates) {
        if (const QFileInfo there(candidate); there.exists()) {
            Say("the sound player " + candidate.toStdString() +
                (there.isDir() ? " is a folder" : " is not executable") + "; the splash is silent");
            return nullptr;
        }
    }
    Say("the sound player " KELVORIA_SOUND_PLAYER " is missing (looked for " +
        candidates[0].toStdString() + " and " + candidates[1].toStdString() +
        "); the splash is silent");
    return nullptr;
}

}  // namespace kelvoria

// Where the start-up sound's file lies on a Unix host, and its thread's share
// of the processor.
#include <pwd.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QThread>

#include "sound_control.h"
#include "sound_system.h"

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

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

void LowerPriorityOnStart(QThread& thread) {
#ifdef Q_OS_LINUX
    // Linux sets the nice value per thread.
    QObject::connect(
        &thread, &QThread::started, &thread, [] { ::setpriority(PRIO_PROCESS, ::gettid(), 19); },
        Qt::DirectConnection);
#else
    (void)thread;
#endif
}

}  // namespace kelvoria

// A sound file on a Unix host: opened once, judged by what was opened, and
// named for the player by its descriptor where the system lets a path do so.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "sound_file.h"
#include "wave_header.h"

namespace kelvoria {

SoundFile::SoundFile(const QString& path, std::int64_t limit) : path_(path) {
    // Non-blocking, so that opening a FIFO returns at once; then the kind of
    // file is judged from what was opened, not from the name.
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        status_ = Status::Missing;
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        status_ = Status::NotAFile;
    } else if (info.st_size > limit) {
        status_ = Status::TooLarge;
    } else {
        // The header, read where the file was found to be a regular one.
        QByteArray head(qsizetype(std::min<std::int64_t>(info.st_size, kWaveHeadBytes)), '\0');
        const ssize_t got = ::pread(fd_, head.data(), size_t(head.size()), 0);
        head.truncate(got > 0 ? qsizetype(got) : 0);
        JudgeHeader(head, info.st_size <= std::int64_t(kWaveHeadBytes));
        if (status_ == Status::Open) {
            return;
        }
    }
    ::close(fd_);
    fd_ = -1;
}

SoundFile::~SoundFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

QString SoundFile::PlayPath() const {
    // The checked file itself, where the system names a process's open files
    // in /proc (Linux does); elsewhere its name.
    static const bool named_in_proc = QFileInfo(QStringLiteral("/proc/self/fd")).isDir();
    if (fd_ >= 0 && named_in_proc) {
        return QStringLiteral("/proc/self/fd/%1").arg(fd_);
    }
    return path_;
}

}  // namespace kelvoria

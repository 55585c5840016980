#include "sound_file.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kelvoria {

SoundFile::SoundFile(const QString& path, std::int64_t limit) : path_(path) {
#ifdef Q_OS_UNIX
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
        status_ = Status::Open;
        return;
    }
    ::close(fd_);
    fd_ = -1;
#else
    const QFileInfo info(path);
    if (!info.exists()) {
        status_ = Status::Missing;
    } else if (!info.isFile()) {
        status_ = Status::NotAFile;
    } else if (info.size() > limit) {
        status_ = Status::TooLarge;
    } else {
        status_ = Status::Open;
    }
#endif
}

SoundFile::~SoundFile() {
#ifdef Q_OS_UNIX
    if (fd_ >= 0) {
        ::close(fd_);
    }
#endif
}

QString SoundFile::PlayPath() const {
#ifdef Q_OS_LINUX
    if (fd_ >= 0) {
        return QStringLiteral("/proc/self/fd/%1").arg(fd_);
    }
#endif
    return path_;
}

}  // namespace kelvoria

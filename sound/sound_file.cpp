#include "sound_file.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <span>

#include "wave_header.h"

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
#else
    const QFileInfo info(path);
    if (!info.exists()) {
        status_ = Status::Missing;
    } else if (!info.isFile()) {
        status_ = Status::NotAFile;
    } else if (info.size() > limit) {
        status_ = Status::TooLarge;
    } else {
        QFile file(path);
        const QByteArray head =
            file.open(QIODevice::ReadOnly) ? file.read(kWaveHeadBytes) : QByteArray();
        JudgeHeader(head, info.size() <= qint64(kWaveHeadBytes));
    }
#endif
}

void SoundFile::JudgeHeader(const QByteArray& head, bool whole_file) {
    const WaveVerdict verdict = JudgeWaveHeader(
        std::as_bytes(std::span<const char>(head.constData(), std::size_t(head.size()))),
        whole_file);
    if (verdict.kind == WaveVerdict::Kind::Refused) {
        status_ = Status::Refused;
        reason_ = verdict.reason;
    } else {
        status_ = Status::Open;
    }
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

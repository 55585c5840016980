// A sound file on Windows: judged by its name's entry, its header read once.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include "sound_file.h"
#include "wave_header.h"

namespace kelvoria {

SoundFile::SoundFile(const QString& path, std::int64_t limit) : path_(path) {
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
}

SoundFile::~SoundFile() = default;

QString SoundFile::PlayPath() const {
    return path_;
}

}  // namespace kelvoria

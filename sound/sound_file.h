#pragma once

#include <QString>
#include <cstdint>
#include <string>

namespace kelvoria {

// Far above any start-up sound; a larger file is not played.
inline constexpr std::int64_t kSoundFileLimit = std::int64_t{64} << 20;

// A sound file opened for playing, or why not. Only a regular file within the
// limit is kept open; a FIFO, a device or a folder is never waited on. A WAV
// whose header no player here takes (wave_header.h) is refused before any
// player sees it, the same on every system.
class SoundFile {
public:
    enum class Status { Open, Missing, NotAFile, TooLarge, Refused };

    explicit SoundFile(const QString& path, std::int64_t limit = kSoundFileLimit);
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    Status status() const { return status_; }
    // Why a Refused file is not played, in a few words.
    const std::string& reason() const { return reason_; }
    // A path that names exactly the file checked, even if the name is
    // replaced meanwhile.
    QString PlayPath() const;

private:
    void JudgeHeader(const QByteArray& head, bool whole_file);

    Status status_ = Status::Missing;
    std::string reason_;
    int fd_ = -1;  // the checked file, held open where the system judges it so
    QString path_;
};

}  // namespace kelvoria

/*
 * Turns the WAV header's verdict into the file's status: a refused header keeps its reason for the
 * message, and any other verdict leaves the file Open.
 */
#include "sound_file.h"

#include <QByteArray>
#include <span>

#include "wave_header.h"

namespace kelvoria {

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

}  // namespace kelvoria

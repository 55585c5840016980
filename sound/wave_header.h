#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kelvoria {

// What any system's player here takes: PulseAudio plays at most 384 kHz and
// 32 channels, and Windows' drivers no more.
inline constexpr std::uint32_t kHighestRate = 384000;
inline constexpr unsigned kMostChannels = 32;
// How much of the file's beginning is read for its header.
inline constexpr std::size_t kWaveHeadBytes = std::size_t{64} * 1024;

// What the header of a sound file says about playing it, before any player
// sees it.
struct WaveVerdict {
    enum class Kind {
        Playable,  // a WAV whose format every player here takes
        Refused,   // a WAV no player here takes; reason says why, in a few words
        NotWave,   // not a WAV at all: left to the player, which may read other formats
    };
    Kind kind = Kind::NotWave;
    std::string reason;
    std::uint16_t encoding = 0;  // the format tag (the subformat's, for an extensible one)
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
};

// Judges the first bytes of a file (at most kWaveHeadBytes; fewer when the
// file is shorter): RIFF, RIFX and RF64 WAVs, whose format chunk is found by
// walking the chunks before it. Pure: any bytes in, a verdict out.
WaveVerdict JudgeWaveHeader(std::span<const std::byte> bytes, bool whole_file);

}  // namespace kelvoria

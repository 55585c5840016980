/*
 * Judges a WAV file's first bytes without a decoder. The tag at offset 0 picks the byte order, the
 * chunk walk steps over chunks by their sizes until it finds the format chunk, and JudgeFormat
 * checks that chunk's rate, channels, encoding, block size and bits against what a player takes.
 * Callers check reads with Has before calling Number, so no read goes past the head. The first
 * refusal met is the verdict, with a short reason for the message.
 */
#include "wave_header.h"

#include <cstring>
#include <string_view>
#include <utility>

namespace kelvoria {

namespace {

// Reads little- or big-endian numbers from the head, never past its end.
class Bytes {
public:
    Bytes(std::span<const std::byte> bytes, bool big) : bytes_(bytes), big_(big) {}

    // Written as a subtraction so that at + count cannot wrap: an at of 10 with a count near 2^64
    // is refused, where the sum would overflow and pass.
    bool Has(std::uint64_t at, std::uint64_t count) const {
        return at <= bytes_.size() && count <= bytes_.size() - at;
    }
    bool Is(std::uint64_t at, std::string_view tag) const {
        return Has(at, tag.size()) && std::memcmp(bytes_.data() + at, tag.data(), tag.size()) == 0;
    }
    // The caller has checked Has(at, size). For little-endian, the last byte is shifted in first,
    // so bytes 01 02 give 0x0201; for big-endian they give 0x0102.
    std::uint32_t Number(std::uint64_t at, int size) const {
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            const auto byte =
                std::to_integer<std::uint32_t>(bytes_[at + (big_ ? i : size - 1 - i)]);
            value = value << 8 | byte;
        }
        return value;
    }

private:
    std::span<const std::byte> bytes_;
    bool big_;
};

// The encoding codes tested below; an extensible chunk names its real encoding in its subformat.
constexpr std::uint16_t kPcm = 0x0001;
constexpr std::uint16_t kFloat = 0x0003;
constexpr std::uint16_t kExtensible = 0xFFFE;

WaveVerdict Refuse(std::string reason) {
    WaveVerdict verdict;
    verdict.kind = WaveVerdict::Kind::Refused;
    verdict.reason = std::move(reason);
    return verdict;
}

// The format chunk's body, at least 16 bytes of it within the head.
WaveVerdict JudgeFormat(const Bytes& head, std::uint64_t at, std::uint64_t size) {
    WaveVerdict verdict;
    verdict.encoding = std::uint16_t(head.Number(at, 2));
    verdict.channels = std::uint16_t(head.Number(at + 2, 2));
    verdict.rate = head.Number(at + 4, 4);
    const auto block = head.Number(at + 12, 2);
    verdict.bits = std::uint16_t(head.Number(at + 14, 2));
    if (verdict.encoding == kExtensible) {
        // The encoding is the first two bytes of the subformat's GUID.
        if (size < 40 || !head.Has(at, 40)) {
            return Refuse("an extensible format chunk of " + std::to_string(size) +
                          " bytes, too short to name its encoding");
        }
        // Offset 24 is where the subformat begins: 16 common bytes, then 2 of extension size, 2 of
        // valid bits and 4 of channel mask.
        verdict.encoding = std::uint16_t(head.Number(at + 24, 2));
    }
    if (verdict.rate == 0) {
        return Refuse("a rate of 0 Hz");
    }
    if (verdict.rate > kHighestRate) {
        return Refuse(std::to_string(verdict.rate) + " Hz, above the " +
                      std::to_string(kHighestRate / 1000) + " kHz a sound player takes");
    }
    if (verdict.channels == 0) {
        return Refuse("no channels");
    }
    if (verdict.channels > kMostChannels) {
        return Refuse(std::to_string(verdict.channels) + " channels, more than the " +
                      std::to_string(kMostChannels) + " a sound player takes");
    }
    if (verdict.encoding == 0) {
        return Refuse("encoding 0, which names none");
    }
    if (block == 0) {
        return Refuse("a block size of 0 bytes");
    }
    // PCM passes with 1 to 32 bits and float only with 32 or 64; any other encoding goes on with
    // no check of its bits.
    if (verdict.encoding == kPcm && (verdict.bits == 0 || verdict.bits > 32)) {
        return Refuse(std::to_string(verdict.bits) + "-bit PCM, which no sound player takes");
    }
    if (verdict.encoding == kFloat && verdict.bits != 32 && verdict.bits != 64) {
        return Refuse(std::to_string(verdict.bits) +
                      "-bit floating point, which no sound player takes");
    }
    verdict.kind = WaveVerdict::Kind::Playable;
    return verdict;
}

}  // namespace

WaveVerdict JudgeWaveHeader(std::span<const std::byte> bytes, bool whole_file) {
    // Is compares raw bytes, so the byte order given here does not matter; only RIFX switches to
    // big-endian.
    const bool big = Bytes(bytes, false).Is(0, "RIFX");
    const Bytes head(bytes, big);
    // A file with none of these tags, or without WAVE at offset 8, gets a default verdict with no
    // reason.
    if (!(head.Is(0, "RIFF") || head.Is(0, "RF64") || big) || !head.Is(8, "WAVE")) {
        return {};
    }
    // The chunks that may come before the format (JUNK, ds64, LIST, bext...)
    // are stepped over by their sizes, each padded to an even length.
    std::uint64_t at = 12;
    while (head.Has(at, 8)) {
        const std::uint64_t size = head.Number(at + 4, 4);
        if (head.Is(at, "fmt ")) {
            if (size < 16) {
                return Refuse("a format chunk of " + std::to_string(size) + " bytes, too short");
            }
            // The size claims at least 16 bytes, but they run past the head: a whole file was cut
            // short, and a longer file's head was too small to hold them.
            if (!head.Has(at + 8, 16)) {
                return Refuse(whole_file ? std::string("a format chunk cut short")
                                         : "no whole format chunk in its first " +
                                               std::to_string(kWaveHeadBytes / 1024) + " KiB");
            }
            return JudgeFormat(head, at + 8, size);
        }
        // For example, a JUNK chunk at 12 with a size of 27 moves at to 12 + 8 + 27 + 1 = 48. A
        // size is at most 2^32 - 1, so at cannot wrap.
        at += 8 + size + (size & 1);
    }
    // The walk ran out of whole chunk headers before any format chunk appeared.
    return Refuse(whole_file ? std::string("no format chunk")
                             : "no format chunk in its first " +
                                   std::to_string(kWaveHeadBytes / 1024) + " KiB");
}

}  // namespace kelvoria

// The header check a sound file passes before any player sees it: a table of
// headers at and past the edges of what the players here take, each with the
// verdict and the words the operator reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "wave_header.h"

using kelvoria::JudgeWaveHeader;
using kelvoria::WaveVerdict;
using Kind = WaveVerdict::Kind;
using namespace std::string_literals;

namespace {

// A WAV header, built field by field; little-endian unless big.
class Header {
public:
    // The RIFF size is always written as 36, whatever follows. big_ is set in the initializer so
    // that this first Number already uses the chosen byte order, as Big's RIFX header needs.
    explicit Header(const char* riff = "RIFF", bool big = false) : big_(big) {
        Tag(riff);
        Number(36, 4);
        Tag("WAVE");
    }
    // Copies exactly four bytes, so tag must point to at least four characters.
    Header& Tag(const char* tag) {
        bytes_.insert(bytes_.end(), tag, tag + 4);
        return *this;
    }
    // Writes the low size bytes of value. 0x12345678 with size 4 gives 78 56 34 12, or 12 34 56 78
    // when big; 0xFFFE with size 2 gives FE FF.
    Header& Number(std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            const int shift = 8 * (big_ ? size - 1 - i : i);
            bytes_.push_back(char(value >> shift & 0xff));
        }
        return *this;
    }
    Header& Chunk(const char* tag, std::uint32_t size) {
        Tag(tag).Number(size, 4);
        // An odd size gets one pad byte, so Chunk("LIST", 7) adds 8 + 8 bytes and the next chunk
        // starts at an even offset.
        bytes_.insert(bytes_.end(), size + (size & 1), '\0');
        return *this;
    }
    // A format chunk: encoding, channels, rate, block size, bits.
    Header& Format(std::uint16_t encoding, std::uint16_t channels, std::uint32_t rate,
                   std::uint16_t block, std::uint16_t bits) {
        Tag("fmt ").Number(16, 4).Number(encoding, 2).Number(channels, 2).Number(rate, 4);
        // The byte rate is computed as rate × block in 32 bits: 44100 × 4 = 176400 for Cd.
        return Number(rate * block, 4).Number(block, 2).Number(bits, 2);
    }
    // An extensible format chunk whose subformat GUID starts with encoding.
    Header& Extensible(std::uint16_t encoding, std::uint16_t channels, std::uint32_t rate,
                       std::uint16_t bits, std::uint32_t size = 40) {
        // 6 channels of 24 bits give a block of 18.
        const auto block = std::uint16_t(channels * bits / 8);
        Tag("fmt ").Number(size, 4).Number(0xFFFE, 2).Number(channels, 2).Number(rate, 4);
        Number(rate * block, 4).Number(block, 2).Number(bits, 2);
        // Extension size 22, valid bits, channel mask 3, then a 16-byte subformat: two bytes of
        // encoding and fourteen filler bytes, 40 bytes in all.
        Number(22, 2).Number(bits, 2).Number(3, 4).Number(encoding, 2);
        bytes_.insert(bytes_.end(), 14, '\x71');
        // Trims the tail down to the declared size, so 18 keeps only the fields through the
        // extension size. size must not exceed 40.
        bytes_.resize(bytes_.size() - (40 - size));
        return *this;
    }
    Header& Pcm(std::uint32_t rate, std::uint16_t channels = 2, std::uint16_t bits = 16) {
        // Bits round up to whole bytes per channel: 2 channels of 24 bits give 2 × 3 = 6.
        return Format(1, channels, rate, std::uint16_t(channels * ((bits + 7) / 8)), bits);
    }
    Header& Data() { return Chunk("data", 4); }
    const std::string& bytes() const { return bytes_; }

private:
    bool big_;
    std::string bytes_;
};

WaveVerdict Judge(const std::string& bytes, bool whole = true) {
    // whole passes through unchanged; only FormatPastTheHead sets it false.
    return JudgeWaveHeader(std::as_bytes(std::span(bytes.data(), bytes.size())), whole);
}

struct Case {
    const char* name;
    std::string bytes;
    Kind want;
    const char* said = "";  // words the refusal must hold
    bool whole = true;
};

// Googletest prints a failing parameter with this, showing the case name instead of its bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class WaveHeaderCheck : public testing::TestWithParam<Case> {};

TEST_P(WaveHeaderCheck, GivesItsVerdict) {
    const Case& c = GetParam();
    const WaveVerdict verdict = Judge(c.bytes, c.whole);
    // Compared as ints, so the enum needs no printer. The reason is streamed to show what the
    // judge said.
    EXPECT_EQ(int(verdict.kind), int(c.want)) << verdict.reason;
    if (c.want == Kind::Refused) {
        EXPECT_NE(verdict.reason.find(c.said), std::string::npos) << verdict.reason;
    } else {
        // A verdict other than Refused must carry no reason at all.
        EXPECT_EQ(verdict.reason, "");
    }
}

std::string Big(std::uint32_t rate) {
    // Every field is big-endian, chunk sizes included.
    return Header("RIFX", true).Format(1, 2, rate, 4, 16).Data().bytes();
}

// A chunk that begins past the first 64 KiB.
std::string FormatPastTheHead() {
    // 70000 bytes of LIST push the format chunk to offset 12 + 8 + 70000 = 70020. substr keeps
    // only the first 65536 bytes, so the format chunk is absent.
    return Header().Chunk("LIST", 70000).Pcm(44100).Data().bytes().substr(0, 64 * 1024);
}

// Cases sit on both sides of each limit: 384000 Hz plays and 384001 does not; 32 channels play and
// 33 do not. The lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Table, WaveHeaderCheck,
    testing::Values(
        Case{"Cd", Header().Pcm(44100).Data().bytes(), Kind::Playable},
        Case{"HighestRate", Header().Pcm(384000).Data().bytes(), Kind::Playable},
        Case{"OneHertzAbove", Header().Pcm(384001).Data().bytes(), Kind::Refused,
             "384001 Hz, above the 384 kHz"},
        Case{"Rate768k", Header().Pcm(768000).Data().bytes(), Kind::Refused, "768000 Hz"},
        Case{"HeaderClaimsMegahertz", Header().Pcm(6700000).Data().bytes(), Kind::Refused,
             "6700000 Hz"},
        Case{"HighestRateWord", Header().Pcm(0xFFFFFFFF).Data().bytes(), Kind::Refused,
             "4294967295 Hz"},
        Case{"NoRate", Header().Pcm(0).Data().bytes(), Kind::Refused, "0 Hz"},
        Case{"MostChannels", Header().Pcm(48000, 32).Data().bytes(), Kind::Playable},
        Case{"OneChannelTooMany", Header().Pcm(48000, 33).Data().bytes(), Kind::Refused,
             "33 channels, more than the 32"},
        Case{"NoChannels", Header().Format(1, 0, 44100, 4, 16).Data().bytes(), Kind::Refused,
             "no channels"},
        Case{"NoEncoding", Header().Format(0, 2, 44100, 4, 16).Data().bytes(), Kind::Refused,
             "encoding 0"},
        Case{"NoBlock", Header().Format(1, 2, 44100, 0, 16).Data().bytes(), Kind::Refused,
             "block size of 0"},
        Case{"Pcm24", Header().Pcm(96000, 2, 24).Data().bytes(), Kind::Playable},
        Case{"Pcm0", Header().Format(1, 2, 44100, 4, 0).Data().bytes(), Kind::Refused, "0-bit PCM"},
        Case{"Pcm40", Header().Format(1, 2, 44100, 10, 40).Data().bytes(), Kind::Refused,
             "40-bit PCM"},
        Case{"Float64", Header().Format(3, 2, 44100, 16, 64).Data().bytes(), Kind::Playable},
        Case{"Float16", Header().Format(3, 2, 44100, 4, 16).Data().bytes(), Kind::Refused,
             "16-bit floating point"},
        // Encodings some player decodes (mu-law, IMA ADPCM) are left to it.
        Case{"MuLaw", Header().Format(7, 1, 8000, 1, 8).Data().bytes(), Kind::Playable},
        Case{"ImaAdpcm", Header().Format(0x11, 2, 44100, 2048, 4).Data().bytes(), Kind::Playable},
        Case{"ExtensiblePcm", Header().Extensible(1, 6, 48000, 24).Data().bytes(), Kind::Playable},
        Case{"ExtensibleFloat16", Header().Extensible(3, 2, 48000, 16).Data().bytes(),
             Kind::Refused, "16-bit floating point"},
        Case{"Extensible768k", Header().Extensible(1, 2, 768000, 16).Data().bytes(), Kind::Refused,
             "768000 Hz"},
        Case{"ExtensibleCutShort", Header().Extensible(1, 2, 48000, 16, 18).Data().bytes(),
             Kind::Refused, "extensible format chunk of 18 bytes"},
        // Chunks before the format are stepped over, an odd one with its pad byte.
        Case{"ChunksBeforeFormat",
             Header().Chunk("JUNK", 28).Chunk("LIST", 7).Pcm(22050).Data().bytes(), Kind::Playable},
        Case{"ChunksBeforeFormat768k",
             Header().Chunk("bext", 603).Chunk("LIST", 7).Pcm(768000).Data().bytes(), Kind::Refused,
             "768000 Hz"},
        Case{"FormatPastTheHead", FormatPastTheHead(), Kind::Refused,
             "no format chunk in its first 64 KiB", false},
        Case{"NoFormat", Header().Data().bytes(), Kind::Refused, "no format chunk"},
        Case{"ChunkSizeOverflows", Header().Tag("JUNK").Number(0xFFFFFFFF, 4).Pcm(44100).bytes(),
             Kind::Refused, "no format chunk"},
        Case{"FormatTooShort", Header().Tag("fmt ").Number(14, 4).Number(1, 2).bytes(),
             Kind::Refused, "format chunk of 14 bytes"},
        Case{"FormatCutShort", Header().Pcm(44100).bytes().substr(0, 30), Kind::Refused,
             "format chunk cut short"},
        Case{"BigEndian", Big(48000), Kind::Playable},
        Case{"BigEndian768k", Big(768000), Kind::Refused, "768000 Hz"},
        Case{"Rf64", Header("RF64").Chunk("ds64", 28).Pcm(48000).Data().bytes(), Kind::Playable},
        // Not a WAV: left to a player that may read it (FLAC, Ogg, AIFF...).
        Case{"Empty", "", Kind::NotWave}, Case{"Flac", "fLaC\0\0\0\x22", Kind::NotWave},
        Case{"RiffButNotWave", "RIFF\x24\0\0\0AVI LIST", Kind::NotWave},
        Case{"ShorterThanRiff", "RIFF\x24\0\0\0WAV", Kind::NotWave}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Any beginning of a good header gives a verdict, and never reads past the
// bytes given (the sanitizer build watches).
TEST(WaveHeaderCheck, EveryBeginningOfAHeaderIsJudged) {
    // 12 + 18 (LIST of 9 plus its pad) + 48 (format) + 12 (data) = 90 bytes, so every beginning of
    // 78 bytes or more holds the whole format chunk.
    const std::string whole = Header().Chunk("LIST", 9).Extensible(1, 2, 48000, 16).Data().bytes();
    for (std::size_t size = 0; size <= whole.size(); ++size) {
        const WaveVerdict verdict = Judge(whole.substr(0, size));
        // A beginning holding the full format chunk must be Playable even with the data chunk cut
        // off; any shorter one must not be.
        EXPECT_EQ(verdict.kind == Kind::Playable, size >= whole.size() - 12) << size;
    }
}

}  // namespace

// A start-up sound file of any content and size, checked as the sound thread
// checks it before anything plays it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_file.h"
#include "sound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kelvoria::SoundFile;
    const QString& path = kelvoria::fuzz::WriteScratch("aamra[1].wav", data, size);
    // A limit inside the fuzzer's sizes, so that both sides of it are reached.
    constexpr std::int64_t kLimit = 512;
    const SoundFile file(path, kLimit);
    const bool too_large = static_cast<std::int64_t>(size) > kLimit;
    if (too_large != (file.status() == SoundFile::Status::TooLarge)) {
        std::abort();
    }
    if (file.status() == SoundFile::Status::Open && file.PlayPath().isEmpty()) {
        std::abort();
    }
    return 0;
}

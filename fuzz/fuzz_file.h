#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// For parsers that read a file by its path: the fuzzer's bytes written to one
// file in a private folder, the same path every run.
namespace kelvoria::fuzz {

inline const QString& ScratchFile(const char* name) {
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QString::fromLatin1(name));
    if (!folder.isValid()) {
        std::fputs("fuzz: no temporary folder\n", stderr);
        std::abort();
    }
    return path;
}

// Writes the bytes over the scratch file; aborts (a finding) when it cannot,
// since every later run would then test nothing.
inline const QString& WriteScratch(const char* name, const std::uint8_t* data, std::size_t size) {
    const QString& path = ScratchFile(name);
    std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::fputs("fuzz: the scratch file could not be written\n", stderr);
        std::abort();
    }
    return path;
}

}  // namespace kelvoria::fuzz

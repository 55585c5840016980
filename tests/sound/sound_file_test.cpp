// The checks a start-up sound file passes before anything decodes it, at
// their edges: the size limit to the byte, and every kind of file that is
// not a regular one, none of which may be waited on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "sound_control.h"
#include "sound_file.h"

using kelvoria::SoundControl;
using kelvoria::SoundFile;
using Status = SoundFile::Status;

namespace {

// A file of the given size that takes no disk.
QString Sparse(const QTemporaryDir& dir, std::int64_t size) {
    const QString path = dir.filePath(QString::number(size));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) {
        ADD_FAILURE() << "cannot make " << path.toStdString();
    }
    return path;
}

// A WAV header, nothing after it, claiming rate Hz.
QString Wav(const QTemporaryDir& dir, std::uint32_t rate) {
    QByteArray bytes("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0", 24);
    for (int shift = 0; shift < 32; shift += 8) {
        bytes += char(rate >> shift & 0xff);
    }
    bytes += QByteArray("\0\0\0\0\x04\0\x10\0data\0\0\0\0", 16);
    const QString path = dir.filePath(QString::number(rate) + QStringLiteral(".wav"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
    }
    return path;
}

struct Case {
    const char* name;
    std::function<QString(const QTemporaryDir&)> make;
    Status want;
};

// Names the case in test output, instead of its bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class SoundFileCheck : public testing::TestWithParam<Case> {};

TEST_P(SoundFileCheck, IsJudgedByWhatWasOpened) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = GetParam().make(dir);
    EXPECT_EQ(SoundFile(path).status(), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, SoundFileCheck,
    testing::Values(
        Case{"AtTheLimit",
             [](const QTemporaryDir& d) { return Sparse(d, kelvoria::kSoundFileLimit); },
             Status::Open},
        Case{"OneByteOver",
             [](const QTemporaryDir& d) { return Sparse(d, kelvoria::kSoundFileLimit + 1); },
             Status::TooLarge},
        Case{"Empty", [](const QTemporaryDir& d) { return Sparse(d, 0); }, Status::Open},
        // The header is read before any player sees the file.
        Case{"HeaderAtTheHighestRate", [](const QTemporaryDir& d) { return Wav(d, 384000); },
             Status::Open},
        Case{"HeaderAboveIt", [](const QTemporaryDir& d) { return Wav(d, 768000); },
             Status::Refused},
        // Nobody writes to it: opening it must not wait for a writer.
        Case{"Fifo",
             [](const QTemporaryDir& d) {
                 const QString path = d.filePath("fifo");
                 EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                 return path;
             },
             Status::NotAFile},
        Case{"EndlessDevice", [](const QTemporaryDir&) { return QStringLiteral("/dev/zero"); },
             Status::NotAFile},
        Case{"Folder", [](const QTemporaryDir& d) { return d.path(); }, Status::NotAFile},
        Case{"Missing", [](const QTemporaryDir& d) { return d.filePath("none.wav"); },
             Status::Missing}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(SoundFilePlayPath, NamesTheFileCheckedEvenWhenItsNameIsReplaced) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("a.wav");
    const QString other = dir.filePath("b.wav");
    for (const auto& [name, text] : {std::pair{path, "checked"}, std::pair{other, "swapped"}}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    const SoundFile sound(path);
    ASSERT_EQ(sound.status(), Status::Open);
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()),
              0);
    QFile played(sound.PlayPath());
    ASSERT_TRUE(played.open(QIODevice::ReadOnly));
    EXPECT_EQ(played.readAll(), QByteArray("checked"));
}

TEST(SoundHomeFolder, FallsBackToThePasswordDatabaseWithoutHome) {
    const QByteArray saved = qgetenv("HOME");
    ASSERT_EQ(::setenv("HOME", "/srv/elsewhere", 1), 0);
    EXPECT_EQ(SoundControl::HomeFolder(), QStringLiteral("/srv/elsewhere"));
    ASSERT_EQ(::unsetenv("HOME"), 0);
    const QString home = SoundControl::HomeFolder();
    ::setenv("HOME", saved.constData(), 1);
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(home, QFile::decodeName(entry->pw_dir));
}

}  // namespace

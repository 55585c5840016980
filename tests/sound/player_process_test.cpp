// The panel's side of the player process: what the player is handed (the
// checked file from its beginning on descriptor 3, the name to say, the
// panel's process, nothing else of the panel's), and that stopping always
// leaves no player behind: one that answers its stop line ends by itself, one
// that does not is killed. A player that ends by itself is reaped as it ends,
// and whatever a player starts ends with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <string>

#include "player_process.h"

using kelvoria::PlayerProcess;

namespace {

QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& text,
              bool executable = false) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
    }
    if (executable) {
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    return path;
}

QByteArray Read(const QTemporaryDir& dir, const char* name) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits up to 5 s for a file of the fake player's to hold want.
bool Holds(const QTemporaryDir& dir, const char* name, const QByteArray& want) {
    for (int i = 0; i < 500; ++i) {
        if (Read(dir, name) == want) {
            return true;
        }
        QThread::msleep(10);
    }
    return false;
}

// Gone and reaped: a child of this process that has ended but is not reaped
// still answers.
bool Gone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Gone, or ended and waiting for a parent that is not this process (the
// system's first process, which may be slow to reap it).
bool Ended(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray line = stat.readAll();
    const qsizetype after_name = line.lastIndexOf(')');
    return after_name < 0 || line.mid(after_name + 2, 1) == "Z";
}

// Up to 5 s, handling this thread's events meanwhile, for done to hold.
template <typename Done>
bool Within5s(Done done) {
    for (int i = 0; i < 500; ++i) {
        QCoreApplication::processEvents();
        if (done()) {
            return true;
        }
        QThread::msleep(10);
    }
    return false;
}

// Notes what it was given, reads its file to the end, then waits for the end
// of its stop line and says so.
constexpr char kListener[] = R"(#!/bin/sh
# First, with builtins only: the shell blocks signals of its own around
# the commands it starts.
while read -r key value; do
  case $key in SigBlk: | SigIgn:) echo "$key	$value" ;; esac
done < /proc/$$/status > "${0%/*}/signals"
dir=$(dirname "$0")
echo "$1|$2" > "$dir/arguments"
ls /proc/$$/fd > "$dir/descriptors"
grep '^flags:' /proc/$$/fdinfo/3 > "$dir/file_flags"
cat <&3 >> "$dir/heard"
echo played >> "$dir/played"
cat > /dev/null
echo stopped > "$dir/stopped"
)";

// Hears nothing: neither its stop line nor a polite signal ends it.
constexpr char kDeaf[] = R"(#!/bin/sh
trap '' TERM HUP INT
exec sleep 600 >/dev/null 2>&1
)";

class PlayerProcessTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        sound = Write(dir, "sound.wav", "RIFF and the rest of a sound");
    }
    QTemporaryDir dir;
    QString sound;
};

TEST_F(PlayerProcessTest, IsHandedTheFileFromItsBeginningTheNameAndThePanelAlone) {
    // A descriptor the panel leaves open across programs: not the player's.
    const int stray = ::fcntl(::open("/dev/null", O_RDONLY), F_DUPFD, 50);
    ASSERT_GE(stray, 50);
    PlayerProcess player(Write(dir, "listener", kListener, true));
    player.Open(sound, QStringLiteral("aamra[1].wav"));
    player.Play();
    ASSERT_GT(player.Pid(), 0);
    ASSERT_TRUE(Holds(dir, "played", "played\n"));
    player.Stop();
    // Played again: from the beginning once more, not from where the last left off.
    player.Play();
    ASSERT_TRUE(Holds(dir, "played", "played\nplayed\n"));
    player.Stop();
    ::close(stray);

    EXPECT_EQ(Read(dir, "heard"), "RIFF and the rest of a soundRIFF and the rest of a sound");
    // Read as the ordinary file it is: a read never comes back empty-handed.
    const QByteArray flags = Read(dir, "file_flags").mid(6).trimmed();
    bool octal = false;
    EXPECT_EQ(flags.toInt(&octal, 8) & O_NONBLOCK, 0) << "flags " << flags.constData();
    EXPECT_TRUE(octal) << "flags " << flags.constData();
    EXPECT_EQ(Read(dir, "arguments"),
              QByteArray("aamra[1].wav|") + QByteArray::number(::getpid()) + "\n");
    // The shell's own (its script, say) may be there too.
    const QList<QByteArray> descriptors = Read(dir, "descriptors").split('\n');
    for (const char* fd : {"0", "1", "2", "3"}) {
        EXPECT_TRUE(descriptors.contains(fd)) << "descriptor " << fd << " was not handed over";
    }
    EXPECT_FALSE(descriptors.contains(QByteArray::number(stray)))
        << "descriptor " << stray << " of the panel's reached the player";
}

// The sound thread's blocked signals and the panel's ignored ones (SIGPIPE
// is) are not the player's: it starts with every signal at its default, so
// that SIGTERM ends it and a write to a gone panel's pipe stops it.
TEST_F(PlayerProcessTest, StartsWithNoSignalBlockedOrIgnored) {
    sigset_t blocked, before;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGUSR1);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
    const auto pipe_before = ::signal(SIGPIPE, SIG_IGN);
    const auto int_before = ::signal(SIGINT, SIG_IGN);
    {
        PlayerProcess player(Write(dir, "listener", kListener, true));
        player.Open(sound, QStringLiteral("aamra[1].wav"));
        player.Play();
        EXPECT_TRUE(Holds(dir, "played", "played\n"));
    }
    ::signal(SIGINT, int_before);
    ::signal(SIGPIPE, pipe_before);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    // The system's signals, 1 to 31 (the C library keeps two real-time ones of
    // its own ignored in every process it starts).
    const QList<QByteArray> lines = Read(dir, "signals").trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << Read(dir, "signals").toStdString();
    for (const QByteArray& line : lines) {
        const QList<QByteArray> field = line.split('\t');
        ASSERT_EQ(field.size(), 2) << line.toStdString();
        EXPECT_EQ(field[1].toULongLong(nullptr, 16) & 0x7fffffffULL, 0U) << line.toStdString();
    }
}

// A panel started without standard input: the file and the stop line are
// opened where descriptor 0 was free, and still reach the player as 3 and 0.
TEST_F(PlayerProcessTest, KeepsFileAndStopLineApartWithStandardInputClosed) {
    const int saved_input = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 10);
    ::close(STDIN_FILENO);
    {
        PlayerProcess player(Write(dir, "listener", kListener, true));
        player.Open(sound, QStringLiteral("aamra[1].wav"));
        player.Play();
        EXPECT_TRUE(Holds(dir, "played", "played\n")) << "the player did not get its file on 3";
        player.Stop();
    }
    if (saved_input >= 0) {
        ::dup2(saved_input, STDIN_FILENO);
        ::close(saved_input);
    }
    EXPECT_EQ(Read(dir, "heard"), "RIFF and the rest of a sound");
    EXPECT_EQ(Read(dir, "stopped"), "stopped\n");  // its stop line on 0
}

TEST_F(PlayerProcessTest, StopEndsAPlayerThatAnswersItsStopLineByItsLine) {
    PlayerProcess player(Write(dir, "listener", kListener, true));
    player.Open(sound, QStringLiteral("aamra[1].wav"));
    player.Play();
    const pid_t pid = player.Pid();
    ASSERT_TRUE(Holds(dir, "played", "played\n"));
    player.Stop();
    EXPECT_TRUE(Gone(pid));
    EXPECT_EQ(Read(dir, "stopped"), "stopped\n");  // ended by its line, not killed
    EXPECT_EQ(player.Pid(), -1);
}

TEST_F(PlayerProcessTest, StopKillsAndReapsAPlayerThatDoesNotAnswer) {
    pid_t pid = -1;
    {
        PlayerProcess player(Write(dir, "deaf", kDeaf, true));
        player.Open(sound, QStringLiteral("aamra[1].wav"));
        player.Play();
        pid = player.Pid();
        ASSERT_GT(pid, 0);
        QThread::msleep(200);  // past its start: its own program runs
        player.Stop();
        EXPECT_TRUE(Gone(pid)) << "the deaf player is still there (or not reaped)";
        player.Play();
        pid = player.Pid();
        ASSERT_GT(pid, 0);
    }
    // Going away stops it too.
    EXPECT_TRUE(Gone(pid)) << "the player outlived its owner";
}

// Falls over on the file, as a decoder might.
constexpr char kCrashing[] = R"(#!/bin/sh
kill -SEGV $$
)";

TEST_F(PlayerProcessTest, APlayerThatCrashesIsNamedOnceAndAKilledOneIsNot) {
    struct Case {
        const char* name;
        const char* script;
        bool said;
    };
    for (const Case& c : {Case{"crashing", kCrashing, true}, Case{"deaf", kDeaf, false}}) {
        SCOPED_TRACE(c.name);
        PlayerProcess player(Write(dir, c.name, c.script, true));
        player.Open(sound, QStringLiteral("aamra[1].wav"));
        testing::internal::CaptureStderr();
        player.Play();
        QThread::msleep(300);  // the crashing one has crashed by now
        player.Stop();
        player.Stop();  // nothing more to say
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.said) {
            EXPECT_EQ(said,
                      "Kelvoria Shutter Display: the start-up sound aamra[1].wav: cut short: its "
                      "player ended on signal 11 (Segmentation fault)\n");
        } else {
            EXPECT_EQ(said, "");
        }
    }
}

// Ends at once, by itself.
constexpr char kQuick[] = R"(#!/bin/sh
exit 0
)";

// Where the thread that started it handles events (the panel's sound thread
// does), a player that ends by itself is reaped then, not left a zombie until
// the next Stop, and a crash is said as it happens.
TEST_F(PlayerProcessTest, APlayerThatEndsByItselfIsReapedAsItEnds) {
    int argc = 1;
    char name[] = "player_process_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication events(argc, argv);
    struct Case {
        const char* name;
        const char* script;
        const char* said;
    };
    for (const Case& c :
         {Case{"quick", kQuick, ""},
          Case{"crashing", kCrashing,
               "Kelvoria Shutter Display: the start-up sound aamra[1].wav: cut short: its player "
               "ended on signal 11 (Segmentation fault)\n"}}) {
        SCOPED_TRACE(c.name);
        PlayerProcess player(Write(dir, c.name, c.script, true));
        player.Open(sound, QStringLiteral("aamra[1].wav"));
        testing::internal::CaptureStderr();
        player.Play();
        const pid_t pid = player.Pid();
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(Within5s([pid] { return Gone(pid); })) << "the ended player was not reaped";
        EXPECT_EQ(player.Pid(), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        testing::internal::CaptureStderr();
        player.Stop();  // nothing left to stop, nothing more to say
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Starts a process of its own in the background, notes it, then waits for its
// stop line (or, given "quits", ends at once).
constexpr char kParent[] = R"(#!/bin/sh
sleep 600 </dev/null >/dev/null 2>&1 &
echo $! > "${0%/*}/child"
[ "$1" = quits ] && exit 0
cat > /dev/null
)";

// Whatever the player started ends with it: stopped by its line, killed, or
// ended by itself.
TEST_F(PlayerProcessTest, WhatThePlayerStartedEndsWithIt) {
    int argc = 1;
    char name[] = "player_process_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication events(argc, argv);
    const QString parent = Write(dir, "parent", kParent, true);
    const QString deaf = Write(
        dir, "deaf-parent", QByteArray(kParent).replace("cat > /dev/null", "exec sleep 600"), true);
    struct Case {
        const char* name;
        QString program;
        const char* shown_name;  // the player's first argument
        bool stopped;            // by Stop, or by itself
    };
    for (const Case& c :
         {Case{"stopped by its line", parent, "sound", true}, Case{"killed", deaf, "sound", true},
          Case{"ended by itself", parent, "quits", false}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(dir.filePath(QStringLiteral("child")));
        PlayerProcess player(c.program);
        player.Open(sound, QString::fromLatin1(c.shown_name));
        player.Play();
        const pid_t pid = player.Pid();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(Within5s([&] { return Read(dir, "child").endsWith('\n'); }));
        const pid_t child = Read(dir, "child").trimmed().toInt();
        ASSERT_GT(child, 0);
        if (c.stopped) {
            player.Stop();
        }
        EXPECT_TRUE(Within5s([pid] { return Gone(pid); })) << "the player was not reaped";
        EXPECT_TRUE(Within5s([child] { return Ended(child); }))
            << "process " << child << ", started by the player, outlived it";
        if (!Ended(child)) {
            ::kill(child, SIGKILL);
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(PlayerProcessTest, AMissingPlayerOrFileIsSilence) {
    PlayerProcess missing(dir.filePath(QStringLiteral("no-such-player")));
    missing.Open(sound, QStringLiteral("aamra[1].wav"));
    missing.Play();
    EXPECT_EQ(missing.Pid(), -1);

    PlayerProcess no_file(Write(dir, "listener", kListener, true));
    no_file.Open(dir.filePath(QStringLiteral("gone.wav")), QStringLiteral("gone.wav"));
    no_file.Play();
    EXPECT_EQ(no_file.Pid(), -1);
}

}  // namespace

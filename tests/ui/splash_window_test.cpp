#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

#include "fonts.h"
#include "form1_layout.h"
#include "key_guard.h"
#include "key_state.h"
#include "sound_control.h"
#include "splash_layout.h"
#include "splash_window.h"

using namespace kelvoria;

namespace {
QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A point of the black background that no label or the logo covers.
constexpr QPoint kBareBackground(20, 270);

// A key event stamped as the desktop stamps it; 0 would mean no stamp.
void SendKey(QWidget* to, QEvent::Type type, Qt::Key key, quint64 at, bool repeat = false) {
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("a");
    QKeyEvent event(type, key, Qt::NoModifier, text, repeat);
    event.setTimestamp(at);
    QApplication::sendEvent(to, &event);
}
}  // namespace

class SplashWindowTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir drive_c;  // empty: there is no sound file here
    std::unique_ptr<SoundControl> sound;
    QPointer<SplashWindow> splash;
    int main_shown = 0;

    QWidget* Frame() const { return splash->findChild<QWidget*>("Frame1"); }

private slots:
    void initTestCase() {
        QVERIFY(drive_c.isValid());
        qputenv("KELVORIA_DRIVE_C", drive_c.path().toLocal8Bit());
    }
    void init() {
        QApplication::setApplicationName("Kelvoria Shutter Display");
        QApplication::setApplicationVersion("1.0.0.0");
        main_shown = 0;
        // As the program does: the sound held until the splash is painted.
        sound = std::make_unique<SoundControl>();
        sound->HoldCommands();
        splash = new SplashWindow(*sound, [this] {
            QVERIFY2(splash && !splash->isVisible(), "the main window came before the splash went");
            ++main_shown;
        });
        connect(splash.data(), &SplashWindow::Painted, this, [this] { sound->ReleaseCommands(); });
        splash->Form_Load();
        splash->show();
        QVERIFY(QTest::qWaitForWindowExposed(splash.data()));
        QApplication::setActiveWindow(splash.data());
    }
    void cleanup() {
        KeyGuard::AskKeyStateOf(KeyHeldNow);
        delete splash.data();
        QVERIFY(sound->Finish());
        sound.reset();
    }

    void everyLabelAtItsPlace() {
        using layout::Px;
        using namespace splash_layout;
        QCOMPARE(splash->size(), QSize(475, 282));
        QVERIFY(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(splash->windowType(), Qt::SplashScreen);
        // The frame reaches 120 twips above the client area.
        const int frame_top = Px(kFrame1.top);
        for (const auto& l : kLabels) {
            QLabel* label = splash->Label(Q(l.name).toUtf8().constData());
            QVERIFY2(label, l.name.data());
            QCOMPARE(label->mapTo(splash.data(), QPoint(0, 0)),
                     QPoint(Px(l.left), frame_top + Px(l.top)));
            if (l.sizes_to_text) {
                QCOMPARE(label->size(), label->sizeHint());
            } else {
                QCOMPARE(label->size(), QSize(Px(l.width), Px(l.height)));
                QCOMPARE(label->text(), Q(l.text));
            }
            QCOMPARE(label->font().pointSizeF(), l.points);
            QCOMPARE(label->font().underline(), l.underlined);
            QCOMPARE(QFontInfo(label->font()).family(), QString("Liberation Sans"));
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
            QCOMPARE(label->palette().color(QPalette::Window), QColor(Qt::black));
            QCOMPARE(bool(label->alignment() & Qt::AlignRight), l.align == Align::Right);
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        }
        QCOMPARE(Frame()->palette().color(QPalette::Window), QColor(Qt::black));

        auto* logo = splash->findChild<QLabel*>("imgLogo");
        QCOMPARE(logo->pixmap().size(), QSize(147, 131));
        const QImage art(":/pictures/logo.png");
        QCOMPARE(art.format(), QImage::Format_Indexed8);
        QVERIFY(art.colorCount() <= 256);

        const QImage icon = splash->windowIcon().pixmap(16, 16).toImage();
        QCOMPARE(icon, QIcon(":/pictures/icon.png").pixmap(16, 16).toImage());
    }

    void theVersionLineComesFromTheApplication_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("line");
        QTest::newRow("four parts") << "1.0.0.0"
                                    << "Version 1.0.0";
        QTest::newRow("two digits") << "2.10.37.4"
                                    << "Version 2.10.37";
        QTest::newRow("three parts") << "3.1.4"
                                     << "Version 3.1.4";
    }
    void theVersionLineComesFromTheApplication() {
        QFETCH(QString, version);
        QFETCH(QString, line);
        QApplication::setApplicationVersion(version);
        splash->Form_Load();
        QCOMPARE(splash->Label("lblVersion")->text(), line);
        QCOMPARE(splash->Label("lblVersion")->size(), splash->Label("lblVersion")->sizeHint());
        QCOMPARE(splash->Label("lblProductName")->text(), QString("Kelvoria Shutter Display"));
    }

    void keysThatGiveACharacterDismiss_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("dismisses");
        QTest::newRow("letter") << int(Qt::Key_A) << true;
        QTest::newRow("space") << int(Qt::Key_Space) << true;
        QTest::newRow("Enter") << int(Qt::Key_Return) << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << true;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << true;
        QTest::newRow("arrow") << int(Qt::Key_Left) << false;
        QTest::newRow("F1") << int(Qt::Key_F1) << false;
        QTest::newRow("Shift alone") << int(Qt::Key_Shift) << false;
        QTest::newRow("Control alone") << int(Qt::Key_Control) << false;
    }
    void keysThatGiveACharacterDismiss() {
        QFETCH(int, key);
        QFETCH(bool, dismisses);
        QTest::keyClick(splash.data(), Qt::Key(key));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(main_shown, dismisses ? 1 : 0);
        // Dismissed means closed and discarded, not merely hidden.
        QCOMPARE(splash.isNull(), dismisses);
    }

    void onlyTheBareBackgroundDismissesOnAClick() {
        for (const char* name : {"lblProductName", "Label4", "lblCompany", "imgLogo"}) {
            auto* covered = splash->findChild<QWidget*>(name);
            QTest::mouseClick(covered, Qt::LeftButton, {}, covered->rect().center());
            QVERIFY2(splash->isVisible(), name);
        }
        QTest::mouseClick(Frame(), Qt::RightButton, {},
                          Frame()->mapFrom(splash.data(), kBareBackground));
        QVERIFY(splash->isVisible());
        QCOMPARE(main_shown, 0);

        QTest::mouseClick(Frame(), Qt::LeftButton, {},
                          Frame()->mapFrom(splash.data(), kBareBackground));
        QCOMPARE(main_shown, 1);
    }

    void theMainWindowIsShownExactlyOnce() {
        // A key and a click queued together: the second finds the splash gone.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::postEvent(splash.data(), key.clone());
        QApplication::postEvent(splash.data(), key.clone());
        QCoreApplication::processEvents();
        QCOMPARE(main_shown, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(splash.isNull());
    }

    // The main window appears under a double-click's second half: presses and
    // releases stamped within the double-click interval of the dismissing
    // click are swallowed, later ones and keys are not, even stamped within
    // the interval; a key dismissal guards no click.
    void theRestOfADismissingDoubleClickPressesNothing_data() {
        QTest::addColumn<bool>("by_click");
        QTest::addColumn<int>("after_ms");
        QTest::addColumn<bool>("pressed");
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QTest::newRow("click, second click soon") << true << 120 << false;
        QTest::newRow("click, at the interval") << true << interval << false;
        QTest::newRow("click, after the interval") << true << interval + 1 << true;
        QTest::newRow("key, click soon") << false << 120 << true;
    }
    void theRestOfADismissingDoubleClickPressesNothing() {
        QFETCH(bool, by_click);
        QFETCH(int, after_ms);
        QFETCH(bool, pressed);
        QPushButton button("SHUTTER4");
        int clicks = 0;
        connect(&button, &QPushButton::clicked, [&] { ++clicks; });
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));

        const quint64 dismissed_at = 1'000'000;
        const QPointF bare = Frame()->mapFrom(splash.data(), kBareBackground);
        const auto send = [](QWidget* to, QEvent::Type type, QPointF at, quint64 stamp) {
            QMouseEvent event(type, at, to->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            event.setTimestamp(stamp);
            QApplication::sendEvent(to, &event);
        };
        if (by_click) {
            send(Frame(), QEvent::MouseButtonPress, bare, dismissed_at);
        } else {
            SendKey(splash.data(), QEvent::KeyPress, Qt::Key_A, dismissed_at);
            SendKey(&button, QEvent::KeyRelease, Qt::Key_A, dismissed_at + 60);
        }
        QCOMPARE(main_shown, 1);
        const QPointF centre = QRectF(button.rect()).center();
        send(&button, QEvent::MouseButtonPress, centre, dismissed_at + quint64(after_ms));
        send(&button, QEvent::MouseButtonRelease, centre, dismissed_at + quint64(after_ms) + 20);
        QCOMPARE(clicks, pressed ? 1 : 0);
        // Keys always pass, however soon.
        SendKey(&button, QEvent::KeyPress, Qt::Key_Space, dismissed_at + quint64(after_ms) + 40);
        SendKey(&button, QEvent::KeyRelease, Qt::Key_Space, dismissed_at + quint64(after_ms) + 90);
        QCOMPARE(clicks, pressed ? 2 : 1);
        // And a click well after the interval always works.
        send(&button, QEvent::MouseButtonPress, centre, dismissed_at + 5000);
        send(&button, QEvent::MouseButtonRelease, centre, dismissed_at + 5020);
        QCOMPARE(clicks, pressed ? 3 : 2);
    }

    // A key that dismissed the splash and is still held repeats into the
    // main window, which has the keyboard by then: the repeats press nothing,
    // however they come; the key pressed anew, or any other key, presses.
    // Whether the key is still down when the main window takes the keyboard
    // is the system's to say: when it is up, its release went to the closing
    // splash or to no window and never comes, and the next press presses.
    // Where the system cannot say, nothing of a held key repeats into a
    // window that did not have the keyboard when it went down.
    void aHeldDismissingKeyPressesNothing_data() {
        QTest::addColumn<int>("dismissing");
        QTest::addColumn<QString>("down");   // the key, as the system has it at the hand-over
        QTest::addColumn<QString>("space");  // Space's events on the button after the dismissal
        QTest::addColumn<int>("clicks");
        const int space = Qt::Key_Space;
        QTest::newRow("held, presses alone") << space << "down"
                                             << "P660 P700 P740 R800" << 0;
        QTest::newRow("held, pairs flagged") << space << "down"
                                             << "R660r P660r R700r P700r R800" << 0;
        QTest::newRow("held, pairs unflagged") << space << "down"
                                               << "R660 P660 R700 P700 R800" << 0;
        QTest::newRow("held, then pressed again") << space << "down"
                                                  << "P660 P700 R800 P900 R960" << 1;
        QTest::newRow("let go, pressed again soon") << space << "down"
                                                    << "R80 P150 R220" << 1;
        QTest::newRow("let go, its release lost, pressed again") << space << "up"
                                                                 << "P150 R220" << 1;
        QTest::newRow("the system cannot say, pressed again") << space << "unknown"
                                                              << "P150 R220" << 1;
        QTest::newRow("another key held, Space soon") << int(Qt::Key_A) << "down"
                                                      << "P150 R220" << 1;
    }
    void aHeldDismissingKeyPressesNothing() {
        QFETCH(int, dismissing);
        QFETCH(QString, down);
        QFETCH(QString, space);
        QFETCH(int, clicks);
        static std::optional<bool> held_now;
        held_now = down == "unknown" ? std::nullopt : std::optional(down == "down");
        KeyGuard::AskKeyStateOf([](quint32, quint32) { return held_now; });
        QPushButton button("SHUTTER1");
        int clicked = 0;
        connect(&button, &QPushButton::clicked, [&] { ++clicked; });
        const quint64 dismissed_at = 2'000'000;
        SendKey(splash.data(), QEvent::KeyPress, Qt::Key(dismissing), dismissed_at);
        QCOMPARE(main_shown, 1);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // The window manager gives the new window the keyboard.
        QApplication::setActiveWindow(&button);
        QCOMPARE(QApplication::focusWidget(), &button);
        for (QString e : space.split(' ')) {
            const bool repeat = e.endsWith('r');
            if (repeat) {
                e.chop(1);
            }
            SendKey(&button, e[0] == 'P' ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Space,
                    dismissed_at + e.mid(1).toULongLong(), repeat);
        }
        QCOMPARE(clicked, clicks);
        if (dismissing != Qt::Key_Space) {
            SendKey(&button, QEvent::KeyRelease, Qt::Key(dismissing), dismissed_at + 1000);
        }
    }

    void closingItAnyOtherWayEndsTheProgram() {
        QTimer::singleShot(0, splash.data(), [this] { splash->close(); });
        QTimer::singleShot(5000, [] { QCoreApplication::exit(2); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(main_shown, 0);
    }

    // The player lies beside this test as beside the program: with the file
    // there the sound plays, with the file gone it does not, whatever was
    // played before.
    void aMissingSoundFileIsSilent() {
        // init() already ran "Open" and "Play" on a file that is not there.
        // Silence has no moment to wait for: the sound thread is given time
        // to have taken its commands, and must still not be playing.
        QTest::qWait(500);
        QVERIFY(!sound->IsPlaying());
        // Another file, beside it: the splash's own stays missing.
        const QString file = drive_c.filePath(QStringLiteral("My Music/played.wav"));
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        {
            QFile wave(file);
            QVERIFY(wave.open(QIODevice::WriteOnly));
            QVERIFY(wave.write("RIFF, as far as the splash can tell") > 0);
        }
        SoundControl played;
        played.SetDeviceType(SoundDevice::WaveAudio);
        played.SetFileName(QStringLiteral("C:\\My Music\\played.wav"));
        played.Command(SoundCommand::Open);
        played.Command(SoundCommand::Play);
        QTRY_VERIFY(played.IsPlaying());
        played.Command(SoundCommand::Stop);
        QVERIFY(!played.IsPlaying());
        QVERIFY(QFile::remove(file));
        played.Command(SoundCommand::Open);
        played.Command(SoundCommand::Play);
        // The thread has had its commands well before this: a wait for
        // something that must not happen.
        QTest::qWait(500);
        QVERIFY(!played.IsPlaying());
        QVERIFY(played.Finish());

        QVERIFY(!sound->IsPlaying());
        sound->Command(SoundCommand::Stop);
        QVERIFY(splash->isVisible());
    }

    void theSoundStartsOnlyOnceTheSplashIsPainted() {
        // Loading the sound library must not compete with the first paint:
        // the splash tells it is painted only after its first paint, and the
        // held commands start the sound thread only then.
        SoundControl held;
        held.HoldCommands();
        SplashWindow fresh(held, [] {});
        QSignalSpy painted(&fresh, &SplashWindow::Painted);
        connect(&fresh, &SplashWindow::Painted, this, [&held] { held.ReleaseCommands(); });
        struct FirstPaint : QObject {
            QSignalSpy* painted = nullptr;
            SoundControl* sound = nullptr;
            int seen = 0;
            qsizetype painted_before = -1;
            bool thread_before = true;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint && seen++ == 0) {
                    painted_before = painted->count();
                    thread_before = sound->ThreadRunning();
                }
                return false;
            }
        } first_paint;
        first_paint.painted = &painted;
        first_paint.sound = &held;
        fresh.findChild<QWidget*>("Frame1")->installEventFilter(&first_paint);
        fresh.Form_Load();
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        QTRY_VERIFY(first_paint.seen > 0);
        QCOMPARE(first_paint.painted_before, 0);
        QVERIFY(!first_paint.thread_before);
        QTRY_COMPARE(painted.count(), 1);
        QVERIFY(held.ThreadRunning());
        // Shown again, it does not tell again.
        fresh.hide();
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        // A second Painted would follow the new paint at once; none may come.
        QTest::qWait(50);
        QCOMPARE(painted.count(), 1);
        QVERIFY(held.Finish());
        QVERIFY(!held.ThreadRunning());
    }

    // Once released, commands go at once: the Stop that dismissing the
    // splash gives must reach the sound, not wait behind a hold that is over.
    void aCommandAfterTheReleaseIsNotHeld() {
        SoundControl released;
        released.SetDeviceType(SoundDevice::WaveAudio);
        released.HoldCommands();
        released.ReleaseCommands();
        released.Command(SoundCommand::Open);
        QVERIFY(released.ThreadRunning());
        QVERIFY(released.Finish());
    }

    void theSoundPathKeepsItsFoldersUnderTheRootForC_data() {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QString>("local");
        QTest::newRow("mapped drive") << "/srv/c"
                                      << "C:\\My Music\\aamra[1].wav"
                                      << "/srv/c/My Music/aamra[1].wav";
        QTest::newRow("trailing slash") << "/srv/c/"
                                        << "C:\\a.wav"
                                        << "/srv/c/a.wav";
        QTest::newRow("home when unset")
            << ""
            << "C:\\My Music\\aamra[1].wav" << QDir::homePath() + "/My Music/aamra[1].wav";
    }
    void theSoundPathKeepsItsFoldersUnderTheRootForC() {
        QFETCH(QString, root);
        QFETCH(QString, windows);
        QFETCH(QString, local);
        const QByteArray saved = qgetenv("KELVORIA_DRIVE_C");
        if (root.isEmpty()) {
            qunsetenv("KELVORIA_DRIVE_C");
        } else {
            qputenv("KELVORIA_DRIVE_C", root.toLocal8Bit());
        }
        const QString mapped = SoundControl::LocalPath(windows);
        qputenv("KELVORIA_DRIVE_C", saved);
        QCOMPARE(mapped, local);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    RegisterFontSubstitutes();
    SplashWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "splash_window_test.moc"

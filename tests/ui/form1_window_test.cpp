#include <qpa/qwindowsysteminterface.h>
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "circle.h"
#include "failure.h"
#include "fonts.h"
#include "form1_layout.h"
#include "form1_window.h"
#include "panel.h"

using namespace kelvoria;

namespace {

// Records the bytes the panel writes; the window is the real one.
class RecordingPort : public SerialControl, public EventPump, public Lifecycle {
public:
    void SetSettings(std::string_view) override {}
    void SetCommPort(std::int16_t) override {}
    bool PortOpen() const override { return open; }
    void SetPortOpen(bool o) override { open = o; }
    void Output(std::uint8_t byte) override { bytes.push_back(byte); }
    void PumpEvents() override { QCoreApplication::processEvents(); }
    void ReportFailure(const PanelFailure& f, const std::optional<PanelFailure>&) override {
        qFatal("%s", f.message().c_str());
    }
    void ReportAside(const PanelFailure& f) override { qFatal("%s", f.message().c_str()); }
    [[noreturn]] void EndProgram(int status) override { throw status; }

    bool open = false;
    std::vector<std::uint8_t> bytes;
};

// An access key presses its button at once and clicks it when a short press
// animation is over; true once no button of the window is still held down by
// one.
bool PressAnimationsOver(QWidget* window) {
    const auto buttons = window->findChildren<QAbstractButton*>();
    return std::none_of(buttons.begin(), buttons.end(),
                        [](const QAbstractButton* b) { return b->isDown(); });
}

// A key's events as a desktop sends them, in order, through Qt's whole
// path (an access key is first offered to the focused control): "P660" is a
// press stamped 660 ms after the first, "R700" a release; a trailing "r"
// flags the event as a repeat. An access key's press animation merges
// presses that come within it, so each of its presses waits for the
// animation to end, as a hand's repeats do.
void SendKeys(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods, const QString& events) {
    const quint64 start = 5'000'000;  // any real stamp: 0 would mean none
    QString text = QKeySequence(key).toString().toLower();
    if (key == Qt::Key_Space) {
        text = QStringLiteral(" ");
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        text = QStringLiteral("\r");
    }
    for (QString e : events.split(' ', Qt::SkipEmptyParts)) {
        const bool repeat = e.endsWith('r');
        if (repeat) {
            e.chop(1);
        }
        const auto type = e[0] == 'P' ? QEvent::KeyPress : QEvent::KeyRelease;
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
            window->windowHandle(), ulong(start + e.mid(1).toULongLong()), type, key, mods, text,
            repeat);
        if (mods & Qt::AltModifier && type == QEvent::KeyPress) {
            QVERIFY(QTest::qWaitFor([window] { return PressAnimationsOver(window); }));
        }
    }
}

// Within two steps a channel: shadings round differently.
bool Near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

}  // namespace

class Form1WindowTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<Form1Window> window;
    std::unique_ptr<RecordingPort> port;
    std::unique_ptr<Panel> panel;

    // The pixel at a point of the window, as its backing store holds it.
    QColor Shown(QPoint at) const {
        return window->screen()->grabWindow(window->winId()).toImage().pixelColor(at);
    }

private slots:
    void init() {
        window = std::make_unique<Form1Window>();
        port = std::make_unique<RecordingPort>();
        panel = std::make_unique<Panel>(*window, *port, *port, *port);
        connect(window.get(), &Form1Window::Activated, window.get(),
                [this](Control control) { panel->Click(control); });
        connect(window.get(), &Form1Window::CloseRequested, window.get(),
                [this] { panel->Terminate(); });
        panel->Load();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
    }
    void cleanup() {
        panel.reset();
        window.reset();
    }

    void everyControlAtItsPlace() {
        using layout::Px;
        QCOMPARE(window->windowTitle(), QString("KELVORIA 2001"));
        QCOMPARE(window->size(), QSize(801, 395));
        for (const auto& b : layout::kButtons) {
            auto* w = window->findChild<QWidget*>(QString::fromUtf8(b.name.data(), b.name.size()));
            QVERIFY2(w, b.name.data());
            const QPoint at = w->mapTo(window.get(), QPoint(0, 0));
            QCOMPARE(QRect(at, w->size()), QRect(Px(b.left), Px(b.top), Px(b.width), Px(b.height)));
            if (auto* button = qobject_cast<QPushButton*>(w)) {
                QCOMPARE(button->text(), QString::fromUtf8(b.caption.data(), b.caption.size()));
                QVERIFY(!button->isDefault() && !button->autoDefault());
            }
            QCOMPARE(w->font().bold(), b.bold == layout::Bold::Yes);
            QVERIFY(!w->accessibleName().isEmpty());
        }
        QCOMPARE(window->Button(ShutterControl(2))->accessibleName(), QString("Shutter 2"));
        for (const auto& c : layout::kCircles) {
            Circle* circle = window->CircleFor(c.shape);
            QCOMPARE(circle->Fill(), c.start);
            QCOMPARE(circle->geometry(), QRect(Px(c.left), Px(c.top), Px(c.width), Px(c.height)));
        }
        QCOMPARE(window->ExposureList()->count(), 5);
        QVERIFY(window->ExposureList()->selectedItems().isEmpty());
    }

    void tabChainRunsInTabIndexOrder() {
        const QStringList order = {"SHUTTER1", "SHUTTER2", "SHUTTER3",    "SHUTTER4", "SHUTTER5",
                                   "SHUTTER6", "ROUTINE1", "ExposureSel", "ROUTINE2", "ROUTINE3",
                                   "ROUTINE4", "ROUTINE5", "ENDPROGRAM",  "SHUTTER1"};
        QCOMPARE(QApplication::focusWidget()->objectName(), order[0]);
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), order[i]);
        }
    }

    void accessKeysClickTheirButtons_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<std::vector<std::uint8_t>>("bytes");
        QTest::newRow("Alt+1") << int(Qt::Key_1) << std::vector<std::uint8_t>{0x80};
        QTest::newRow("Alt+2 does nothing") << int(Qt::Key_2) << std::vector<std::uint8_t>{};
        QTest::newRow("Alt+3") << int(Qt::Key_3) << std::vector<std::uint8_t>{0x84};
        QTest::newRow("Alt+4") << int(Qt::Key_4) << std::vector<std::uint8_t>{0x90};
        QTest::newRow("Alt+5") << int(Qt::Key_5) << std::vector<std::uint8_t>{0x92};
        QTest::newRow("Alt+6") << int(Qt::Key_6) << std::vector<std::uint8_t>{0x94};
        QTest::newRow("Alt+O") << int(Qt::Key_O)
                               << std::vector<std::uint8_t>{0x80, 0x82, 0x84, 0x90, 0x92, 0x94};
        QTest::newRow("Alt+C") << int(Qt::Key_C)
                               << std::vector<std::uint8_t>{0x81, 0x83, 0x85, 0x91, 0x93, 0x95};
    }
    void accessKeysClickTheirButtons() {
        QFETCH(int, key);
        QFETCH(std::vector<std::uint8_t>, bytes);
        QTest::keyClick(window.get(), Qt::Key(key), Qt::AltModifier);
        if (bytes.empty()) {
            // Nothing to wait for: a click the key gave by mistake would come
            // within the press animation's time, so the wait is that long.
            QTest::qWait(300);
        } else {
            // Access keys click when their press animation is over.
            QTRY_VERIFY(PressAnimationsOver(window.get()));
        }
        QCOMPARE(port->bytes, bytes);
    }

    void spaceRightAfterShowingClicksShutter1() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(port->bytes, std::vector<std::uint8_t>{0x80});
        QCOMPARE(window->CircleFor(ShutterShape(1))->Fill(), ColourOpen);
    }

    // A held key repeats: as presses alone (the X server's detectable
    // auto-repeat), as pairs flagged as repeats, or as pairs that Qt could not
    // flag because the machine was busy. However it comes, one press of the
    // hand is one press of the button.
    void aHeldKeyPressesOnce_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QString>("events");
        QTest::addColumn<std::vector<std::uint8_t>>("bytes");
        const std::vector<std::uint8_t> once{0x80}, twice{0x80, 0x81};
        const QString held_presses = "P0 P660 P700 P740 R800";
        const QString held_flagged = "P0 R660r P660r R700r P700r R800";
        const QString held_unflagged = "P0 R660 P660 R700 P700 R740 P740 R800";
        const QString double_press = "P0 R60 P120 R180";
        const auto row = [](const char* name, const char* what) {
            return &QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(name, what)));
        };
        for (const auto& [name, key, mods] :
             {std::tuple{"Space", Qt::Key_Space, int(Qt::NoModifier)},
              std::tuple{"Return", Qt::Key_Return, int(Qt::NoModifier)},
              std::tuple{"keypad Enter", Qt::Key_Enter, int(Qt::KeypadModifier)}}) {
            *row(name, "one press") << int(key) << mods << QString("P0 R90") << once;
            *row(name, "held, presses alone") << int(key) << mods << held_presses << once;
            *row(name, "held, pairs flagged") << int(key) << mods << held_flagged << once;
            *row(name, "held, pairs unflagged") << int(key) << mods << held_unflagged << once;
            *row(name, "pressed twice quickly") << int(key) << mods << double_press << twice;
            *row(name, "held, then pressed again")
                << int(key) << mods << held_presses + " P900 R960" << twice;
            *row(name, "held unflagged, then pressed again")
                << int(key) << mods << held_unflagged + " P900 R960" << twice;
        }
        // An access key presses when it goes down.
        const int alt = int(Qt::AltModifier);
        *row("Alt+1", "held, presses alone") << int(Qt::Key_1) << alt << held_presses << once;
        *row("Alt+1", "held, pairs unflagged") << int(Qt::Key_1) << alt << held_unflagged << once;
        *row("Alt+1", "pressed twice quickly") << int(Qt::Key_1) << alt << double_press << twice;
    }
    void aHeldKeyPressesOnce() {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(QString, events);
        QFETCH(std::vector<std::uint8_t>, bytes);
        QCOMPARE(QApplication::focusWidget(), window->Button(ShutterControl(1)));
        SendKeys(window.get(), Qt::Key(key), Qt::KeyboardModifiers(mods), events);
        // An access key's click comes after its press animation.
        QTRY_VERIFY(PressAnimationsOver(window.get()));
        QCOMPARE(port->bytes, bytes);
    }

    // The release of a key held when another window took the keyboard goes
    // there: the next press here is a press.
    void aKeyLetGoElsewhereLeavesTheNextPressWhole() {
        SendKeys(window.get(), Qt::Key_Space, Qt::NoModifier, "P0 P660");
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QApplication::setActiveWindow(window.get());
        QCOMPARE(QApplication::focusWidget(), window->Button(ShutterControl(1)));
        SendKeys(window.get(), Qt::Key_Space, Qt::NoModifier, "P5000 R5060");
        QCOMPARE(port->bytes, std::vector<std::uint8_t>{0x80});
    }

    // The exposure list keeps its own keys: arrows choose, Return presses nothing.
    void returnOnTheExposureListPressesNothing() {
        window->ExposureList()->setFocus();
        window->ExposureList()->setCurrentRow(0);
        QTest::keyClick(window->ExposureList(), Qt::Key_Down);
        SendKeys(window.get(), Qt::Key_Return, Qt::NoModifier, "P0 R90");
        QCOMPARE(window->ExposureText(), std::string("2.5"));
        QVERIFY(port->bytes.empty());
    }

    // What is on screen, not just the fill asked for: the pixel at each
    // circle's centre, as the window's backing store holds it.
    void circlesRepaintWhenTheirFillChanges() {
        const auto shown = [this](Shape shape) {
            Circle* circle = window->CircleFor(shape);
            return Shown(circle->mapTo(window.get(), circle->rect().center()));
        };
        const Shape changed[] = {ShutterShape(1),
                                 ShutterShape(2),
                                 ShutterShape(3),
                                 ShutterShape(4),
                                 ShutterShape(5),
                                 ShutterShape(6),
                                 IndicatorShape(Indicator::AllOpenLastUsed)};
        QCoreApplication::processEvents();
        for (Shape shape : changed) {
            const Colour start = shape == IndicatorShape(Indicator::AllOpenLastUsed)
                                     ? IndicatorOff
                                     : ShutterStartFill;
            QCOMPARE(shown(shape), ToQColor(start));
        }
        panel->Click(Control::ROUTINE4);  // ALL OPEN
        for (Shape shape : changed) {
            const Colour now =
                shape == IndicatorShape(Indicator::AllOpenLastUsed) ? IndicatorOn : ColourOpen;
            QTRY_COMPARE_WITH_TIMEOUT(shown(shape), ToQColor(now), 2000);
        }
    }

    // The background where it matters, as the window shows it: the bench's
    // colours away from its shapes, the beam's single row, and each shutter's
    // housing; then the same point again after only a small square around it
    // was repainted, as when a circle over it changes. Points are the
    // picture's pixels; edges are left out, where smoothing may vary.
    void backgroundShowsTheBench_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("sky, top row") << QPoint(400, 0) << QColor(0xc9, 0xd3, 0xdc);
        QTest::newRow("sky, above the beam") << QPoint(600, 178) << QColor(174, 185, 195);
        QTest::newRow("beam") << QPoint(600, 180) << QColor(0xd8, 0x40, 0x40);
        QTest::newRow("sky, below the beam") << QPoint(600, 182) << QColor(173, 184, 195);
        QTest::newRow("rail") << QPoint(600, 293) << QColor(0x6d, 0x78, 0x84);
        QTest::newRow("rail, first row") << QPoint(600, 286) << QColor(0x6d, 0x78, 0x84);
        QTest::newRow("rail, last row") << QPoint(600, 300) << QColor(0x6d, 0x78, 0x84);
        QTest::newRow("sky, first row below the rail") << QPoint(600, 301) << QColor(156, 168, 179);
        QTest::newRow("sky, last row above the base") << QPoint(780, 329) << QColor(151, 163, 174);
        QTest::newRow("base") << QPoint(780, 360) << QColor(0x3a, 0x42, 0x4c);
        const QPoint housings[] = {{70, 212},  {210, 115}, {330, 215},
                                   {470, 150}, {515, 258}, {725, 146}};
        for (int n = 1; n <= 6; ++n) {
            const QPoint centre = housings[n - 1];
            QTest::addRow("housing %d, aperture", n) << centre << QColor(0x1c, 0x20, 0x26);
            QTest::addRow("housing %d, rim", n)
                << centre + QPoint(0, 16) << QColor(0x8c, 0x96, 0xa0);
            QTest::addRow("housing %d, body", n)
                << centre + QPoint(0, 24) << QColor(0x5a, 0x64, 0x70);
        }
    }
    void backgroundShowsTheBench() {
        QFETCH(QPoint, at);
        QFETCH(QColor, colour);
        auto* picture = window->findChild<QWidget*>("Image2");
        QVERIFY(picture);
        const QPoint in_window = picture->mapTo(window.get(), at);
        // Nothing else lies over the point.
        QCOMPARE(window->childAt(in_window), picture);
        QCoreApplication::processEvents();
        const QColor whole = Shown(in_window);
        QVERIFY2(Near(whole, colour), qPrintable(whole.name()));
        picture->repaint(QRect(at - QPoint(2, 2), QSize(5, 5)));
        const QColor part = Shown(in_window);
        QVERIFY2(Near(part, colour), qPrintable(part.name() + " after a repaint around it"));
    }

    // The picture lies below every circle and button: the circles show their
    // own colours at their centres (they take no clicks), and a click at a
    // button's centre reaches the button.
    void backgroundLiesBelowTheControls() {
        QCoreApplication::processEvents();
        for (const auto& c : layout::kCircles) {
            Circle* circle = window->CircleFor(c.shape);
            const QPoint centre = circle->mapTo(window.get(), circle->rect().center());
            QCOMPARE(Shown(centre), ToQColor(c.start));
        }
        for (const auto& b : layout::kButtons) {
            auto* w = window->findChild<QWidget*>(QString::fromUtf8(b.name.data(), b.name.size()));
            const QWidget* hit = window->childAt(w->mapTo(window.get(), w->rect().center()));
            QVERIFY2(hit == w || w->isAncestorOf(hit), b.name.data());
        }
    }

    void growingTheWindowMovesNothing() {
        const QRect before = window->Button(Control::ENDPROGRAM)->geometry();
        const QRect circle = window->CircleFor(ShutterShape(6))->geometry();
        window->resize(1200, 700);
        QCoreApplication::processEvents();
        QCOMPARE(window->Button(Control::ENDPROGRAM)->geometry(), before);
        QCOMPARE(window->CircleFor(ShutterShape(6))->geometry(), circle);
    }

    // What assistive technology is told of each circle, and that a repaint
    // tells it again.
    void circlesTellWhatTheyShowAndTheirState() {
        QAccessibleInterface* picture =
            QAccessible::queryAccessibleInterface(window->findChild<QWidget*>("Image2"));
        QCOMPARE(picture->text(QAccessible::Name), QString("The bank of six shutters"));
        for (const auto& c : layout::kCircles) {
            QAccessibleInterface* a =
                QAccessible::queryAccessibleInterface(window->CircleFor(c.shape));
            QCOMPARE(a->role(), QAccessible::Graphic);
            QCOMPARE(a->text(QAccessible::Name), QString::fromUtf8(c.shows.data(), c.shows.size()));
            QCOMPARE(a->text(QAccessible::Description),
                     QString(c.start == ShutterStartFill ? "not yet set" : "off"));
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(window->CircleFor(ShutterShape(4)))
                     ->text(QAccessible::Name),
                 QString("Shutter 4"));
        QCOMPARE(QAccessible::queryAccessibleInterface(
                     window->CircleFor(IndicatorShape(Indicator::AllOpenLastUsed)))
                     ->text(QAccessible::Name),
                 QString("All open last used"));

        QTest::keyClick(window.get(), Qt::Key_O, Qt::AltModifier);  // ALL OPEN
        QTRY_COMPARE(port->bytes.size(), std::size_t(6));
        for (int n = 1; n <= 6; ++n) {
            QCOMPARE(window->CircleFor(ShutterShape(n))->accessibleDescription(), QString("open"));
        }
        QCOMPARE(
            window->CircleFor(IndicatorShape(Indicator::AllOpenLastUsed))->accessibleDescription(),
            QString("on"));
        QTest::keyClick(window.get(), Qt::Key_C, Qt::AltModifier);  // ALL CLOSE
        QTRY_COMPARE(port->bytes.size(), std::size_t(12));
        for (int n = 1; n <= 6; ++n) {
            QCOMPARE(window->CircleFor(ShutterShape(n))->accessibleDescription(),
                     QString("closed"));
        }
        QCOMPARE(
            window->CircleFor(IndicatorShape(Indicator::AllOpenLastUsed))->accessibleDescription(),
            QString("off"));
        QCOMPARE(
            window->CircleFor(IndicatorShape(Indicator::AllCloseLastUsed))->accessibleDescription(),
            QString("on"));
        QCOMPARE(StateWords(IndicatorOutline), QString("#812e2c"));
    }

    // The list shows its first two items whole and nothing of the third,
    // each row tall enough for its line of text, in a box of the layout's
    // size within a pixel. The rows are reckoned in the window's own pixels,
    // whose rounding moves with the scale factor: ctest runs this at several
    // (QT_SCALE_FACTOR, set per process).
    void exposureListShowsTwoWholeRows() {
        QListWidget* list = window->ExposureList();
        QCoreApplication::processEvents();
        const QRect inside = list->viewport()->rect();
        const QRect first = list->visualItemRect(list->item(0));
        const QRect second = list->visualItemRect(list->item(1));
        const QRect third = list->visualItemRect(list->item(2));
        const QString rows = QStringLiteral("scale %1: inside %2 high, rows at %3+%4, %5+%6, %7")
                                 .arg(window->devicePixelRatioF())
                                 .arg(inside.height())
                                 .arg(first.top())
                                 .arg(first.height())
                                 .arg(second.top())
                                 .arg(second.height())
                                 .arg(third.top());
        QVERIFY2(first.top() == inside.top() && second.top() == first.bottom() + 1,
                 qPrintable(rows));
        QVERIFY2(second.bottom() <= inside.bottom(), qPrintable(rows + ": the second row is cut"));
        QVERIFY2(third.top() > inside.bottom(), qPrintable(rows + ": a third row shows"));
        const int line = list->fontMetrics().height();
        QVERIFY2(first.height() >= line && second.height() >= line,
                 qPrintable(rows + QStringLiteral(": a line of text is %1 high").arg(line)));
        QVERIFY2(std::abs(list->height() - layout::Px(450)) <= 1,
                 qPrintable(QStringLiteral("the list is %1 high").arg(list->height())));
        QCOMPARE(list->width(), layout::Px(615));
    }

    void listSelectionStoresTheScaledExposure() {
        window->ExposureList()->setCurrentRow(1);
        QCOMPARE(panel->state().ExposureValue, 7500000 * 2.5);
        QVERIFY(port->bytes.empty());
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    RegisterFontSubstitutes();
    Form1WindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "form1_window_test.moc"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <csignal>
#include <memory>
#include <thread>

#include "signal_watch.h"

using kelvoria::SignalWatch;

// One watch for the whole run: the signals' handlers belong to the process.
class SignalWatchTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SignalWatch> watch;

    // The requests delivered within a short while, none expected after the first.
    int RequestsAfter(const std::function<void()>& act) {
        QSignalSpy spy(watch.get(), &SignalWatch::EndRequested);
        act();
        spy.wait(2000);
        QTest::qWait(100);
        return static_cast<int>(spy.count());
    }

private slots:
    void aSignalBeforeStartIsDeliveredOnceStarted() {
        watch = std::make_unique<SignalWatch>();
        QSignalSpy spy(watch.get(), &SignalWatch::EndRequested);
        std::raise(SIGTERM);
        QTest::qWait(100);
        QCOMPARE(spy.count(), 0);  // nowhere to deliver it yet: kept
        watch->Start();
        QTRY_COMPARE(spy.count(), 1);
    }

    void eachEndingSignalIsOneRequest_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGQUIT") << SIGQUIT;
    }

    void eachEndingSignalIsOneRequest() {
        QFETCH(int, signal);
        QCOMPARE(RequestsAfter([signal] { std::raise(signal); }), 1);
    }

    void aRequestFromAnotherThreadIsDeliveredOnTheMainThread() {
        QThread* delivered_on = nullptr;
        const auto connection = connect(
            watch.get(), &SignalWatch::EndRequested, this,
            [&delivered_on] { delivered_on = QThread::currentThread(); },
            Qt::DirectConnection);  // where it is emitted, not where this lives
        QCOMPARE(RequestsAfter([this] { std::thread([this] { watch->RequestEnd(); }).join(); }), 1);
        QCOMPARE(delivered_on, thread());
        disconnect(connection);
    }
};

QTEST_GUILESS_MAIN(SignalWatchTest)
#include "signal_watch_test.moc"

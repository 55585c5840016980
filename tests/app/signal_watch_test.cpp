#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

#include "signal_watch.h"

using kelvoria::SignalWatch;

extern char** environ;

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

    // Started without standard error and one descriptor below it (a
    // launcher's `>&- 2>&-`), the panel's own lines on standard error are not
    // taken for ending signals: the watch's pipe would get those two numbers.
    void closedStandardDescriptorsAreNoRequest_data() {
        QTest::addColumn<std::vector<int>>("closed");
        QTest::newRow("output and error") << std::vector<int>{STDOUT_FILENO, STDERR_FILENO};
        QTest::newRow("input and error") << std::vector<int>{STDIN_FILENO, STDERR_FILENO};
    }

    void closedStandardDescriptorsAreNoRequest() {
        QFETCH(std::vector<int>, closed);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        for (const int fd : closed) {
            posix_spawn_file_actions_addclose(&files, fd);
        }
        char program[] = SIGNAL_WATCH_PROBE;
        char* arguments[] = {program, nullptr};
        pid_t pid = -1;
        const int error = ::posix_spawn(&pid, program, &files, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&files);
        QCOMPARE(error, 0);
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY2(WIFEXITED(status), "the probe did not end by itself");
        QVERIFY2(WEXITSTATUS(status) != 3, "a line on standard error was taken for a signal");
        QCOMPARE(WEXITSTATUS(status), 0);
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

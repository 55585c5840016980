#include "ending.h"

#include <QRegularExpression>
#include <cstdlib>
#include <string>
#include <utility>

#include "panel.h"

namespace kelvoria {

namespace {

// Marks the thread that is handling what Qt said, or Qt's exit, while it does.
struct Inside {
    static thread_local bool now;
    Inside() { now = true; }
    ~Inside() { now = false; }
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;
};
thread_local bool Inside::now = false;

// Qt's words for a thread the system would not give: what waited for it
// would wait for ever.
bool SaysNoThread(const QString& message) {
    return message.startsWith(QLatin1String("QThread::start: Thread creation error"));
}

// Qt's own words for a lost connection, in case the connection itself
// cannot be asked (a platform without a probe).
bool SaysConnectionBroke(const QString& message) {
    return message.startsWith(QLatin1String("The X11 connection broke")) ||
           message.startsWith(QLatin1String("The Wayland connection"));
}

// "5 s", or "50 ms" for a bound a test gives.
std::string Spoken(std::chrono::milliseconds bound) {
    return bound.count() % 1000 == 0 ? std::to_string(bound.count() / 1000) + " s"
                                     : std::to_string(bound.count()) + " ms";
}

}  // namespace

Ending::Ending(EndingHost& host, std::chrono::milliseconds main_thread_bound)
    : host_(host), main_thread_bound_(main_thread_bound) {}

void Ending::Started() {
    // Asked outside the lock: Qt may say something meanwhile (its debug
    // lines, say), which comes back here through Heard.
    display_connection::Probe probe = host_.Connection();
    QStringList held;
    {
        const std::lock_guard lock(mutex_);
        starting_ = false;
        held = std::exchange(held_, {});
        probe_ = std::move(probe);
    }
    for (const QString& line : held) {
        host_.Print(line);
    }
}

void Ending::Attach(Panel& panel) {
    panel_ = &panel;
}

void Ending::Detach() {
    panel_ = nullptr;
}

void Ending::LoopReturned() {
    {
        const std::lock_guard lock(mutex_);
        probe_ = nullptr;  // the connection goes with the application object
    }
    if (Panel* panel = panel_; panel && !ending_.exchange(true)) {
        panel->EndRequested();
    }
}

// Qt calls exit() itself when it loses the X server, after its message; any
// other exit() with the panel up is as unexpected.
void Ending::Exiting() {
    if (!panel_ || ending_ || Inside::now) {
        return;
    }
    const Inside inside;
    std::optional<PanelFailure> why = Ended(QtWarningMsg, QString());
    EndWith(why ? *why
                : PanelFailure(FailureCode::Internal,
                               "a library ended the program without saying why"));
}

bool Ending::Heard(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // What Qt says while this thread is already here (asking the connection,
    // say) is passed on as it is: the lock below is held meanwhile.
    if (Inside::now) {
        return true;
    }
    const Inside inside;
    {
        std::unique_lock lock(mutex_);
        if (starting_) {
            if (type == QtFatalMsg) {
                lock.unlock();
                StartFailed(message);
            }
            if (SaysNoThread(message)) {
                lock.unlock();
                host_.Say(PanelFailure(FailureCode::SystemLimit, message.toStdString()).message());
                host_.EndProcess(1);
            }
            held_.append(qFormatLogMessage(type, context, message));
            return false;
        }
    }
    if (const std::optional<PanelFailure> why = Ended(type, message)) {
        EndWith(*why);
    }
    return true;
}

std::optional<PanelFailure> Ending::Ended(QtMsgType type, const QString& message) {
    std::optional<std::string> broken;
    {
        // Held while the connection is asked: it goes with the application
        // object, once LoopReturned has let go of it.
        const std::lock_guard lock(mutex_);
        if (probe_) {
            broken = probe_();
        }
    }
    if (broken || SaysConnectionBroke(message)) {
        return PanelFailure(FailureCode::DisplayLost,
                            message.isEmpty() ? broken.value_or("") : message.toStdString());
    }
    if (type == QtFatalMsg) {
        return PanelFailure(FailureCode::Internal, message.toStdString());
    }
    if (SaysNoThread(message)) {
        return PanelFailure(FailureCode::SystemLimit, message.toStdString());
    }
    return std::nullopt;
}

namespace {

// The platforms asked for that Qt found no plugin for, when every one asked
// for is such: the display is not what is wrong, the name is. Empty when a
// plugin that exists failed to start (no display to start on).
QStringList PluginsNotFound(const QStringList& lines) {
    static const QRegularExpression not_found(
        QStringLiteral("Could not find the Qt platform plugin \"([^\"]*)\""));
    QStringList names;
    for (const QString& line : lines) {
        if (line.contains(QLatin1String("Could not load the Qt platform plugin"))) {
            return {};
        }
        if (const QRegularExpressionMatch match = not_found.match(line); match.hasMatch()) {
            names << match.captured(1);
        }
    }
    return names;
}

}  // namespace

void Ending::StartFailed(const QString& fatal) {
    QStringList lines;
    {
        const std::lock_guard lock(mutex_);
        lines = std::exchange(held_, {});
    }
    // Qt's plugins and its configuration are files: at the descriptor limit
    // a plugin that is there is "not found".
    for (const QString& line : lines) {
        if (line.contains(QLatin1String("Too many open files"))) {
            host_.Say(PanelFailure(FailureCode::SystemLimit, line.toStdString()).message());
            host_.EndProcess(1);
        }
    }
    if (const QStringList names = PluginsNotFound(lines); !names.isEmpty()) {
        // Qt's list of the plugins there are says all its lines would.
        static const QRegularExpression available(
            QStringLiteral("Available platform plugins are: ([^\n]*[^.\n])"));
        const QRegularExpressionMatch match = available.match(fatal);
        host_.Say(
            QStringLiteral("there is no platform plugin %1 (-platform or QT_QPA_PLATFORM)%2")
                .arg(QLatin1Char('"') + names.join(QLatin1String("\", \"")) + QLatin1Char('"'),
                     match.hasMatch() ? QStringLiteral("; those there are: ") + match.captured(1)
                                      : QString())
                .toStdString());
        host_.EndProcess(1);
    }
    // Qt gives up on every platform it has: no display to show on. The
    // program's sentence first, then what Qt said about it, without its
    // advice to reinstall: the installation is not what is wrong.
    host_.Say(PanelFailure(FailureCode::NoDisplay,
                           "start the panel on a desktop, or under a virtual display: "
                           "xvfb-run -a kelvoria-shutter-display")
                  .message());
    lines << fatal;
    for (QString line : lines) {
        line.remove(QStringLiteral(" Reinstalling the application may fix this problem."));
        line = line.trimmed();
        if (!line.isEmpty()) {
            host_.Print(line);
        }
    }
    host_.EndProcess(1);
    // EndProcess never returns, but GCC does not carry [[noreturn]] through a
    // virtual call.
    // cppcheck-suppress unreachableCode
    std::abort();
}

void Ending::EndWith(const PanelFailure& failure) {
    boxes_allowed_ = false;
    if (host_.OnMainThread()) {
        EndHere(failure);
        return;
    }
    // Found on a thread of Qt's, which ends the process its own way as soon
    // as this returns: the port belongs to the main thread, which closes it
    // at its next event or yield and ends the process there.
    if (!host_.ToMainThread([this, failure] { EndHere(failure); })) {
        host_.Say(failure.message());
        return;  // the panel and its port are gone with the application object
    }
    std::unique_lock lock(mutex_);
    if (ended_.wait_for(lock, main_thread_bound_, [this] { return status_.has_value(); })) {
        const int status = *status_;
        lock.unlock();
        // The port is closed and the main thread is ending the process: it
        // ends here the same way, never back in Qt, which would end it its
        // own way (another line, another status).
        host_.EndProcess(status);
    }
    lock.unlock();
    host_.Say(failure.message() + "; the port may be left open: the panel did not answer within " +
              Spoken(main_thread_bound_));
}

void Ending::EndHere(const PanelFailure& failure) {
    if (ending_.exchange(true)) {
        return;  // the ending under way goes on
    }
    if (Panel* panel = panel_) {
        panel->Fail(failure);  // closes the port, then ends through EndProgram
    }
    host_.Say(failure.message());
    EndProgram(1);
}

void Ending::EndProgram(int status) {
    {
        const std::lock_guard lock(mutex_);
        status_ = status;
    }
    ended_.notify_all();
    host_.EndProcess(status);
    // cppcheck-suppress unreachableCode ; as in StartFailed
    std::abort();
}

}  // namespace kelvoria

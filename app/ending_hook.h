#pragma once

#include <QtGlobal>
#include <atomic>

namespace kelvoria {

class Ending;

// The process-wide hook of the ending. Qt's message handler and atexit take
// plain functions; these reach the installed Ending through the one pointer
// held here, to this hook, and nothing else does. Made in main right after
// its Ending, before the application object; one per program.
class EndingHook {
public:
    explicit EndingHook(Ending& ending);
    ~EndingHook();
    EndingHook(const EndingHook&) = delete;
    EndingHook& operator=(const EndingHook&) = delete;

private:
    static void OnMessage(QtMsgType type, const QMessageLogContext& context,
                          const QString& message);
    static void OnExit();

    static std::atomic<const EndingHook*> installed_;

    Ending& ending_;
    QtMessageHandler previous_ = nullptr;
};

}  // namespace kelvoria

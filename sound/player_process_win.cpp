#include "player_process.h"

#include <windows.h>

#include <QDir>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "voice.h"

namespace kelvoria {

namespace {

// The status the panel gives a player it ends itself.
constexpr UINT kEndedByThePanel = 0x4B534400;

// One argument, quoted as CommandLineToArgvW and the C runtime read it back.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

// The job every player of this panel runs in: when the panel ends, however
// it ends, the system closes its handle to the job, and the job ends the
// player. A player that crashes ends at once, with no box. Null when the
// system gives none; the player then still ends with its stop line.
HANDLE PlayerJob() {
    static const HANDLE job = [] {
        const HANDLE made = ::CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags =
            JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
        if (made && !::SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits,
                                               sizeof limits)) {
            ::CloseHandle(made);
            return HANDLE(nullptr);
        }
        return made;  // kept open for the rest of the panel's life
    }();
    return job;
}

// A copy of handle that the player inherits, or null.
HANDLE Inheritable(HANDLE handle) {
    HANDLE copy = nullptr;
    if (handle && handle != INVALID_HANDLE_VALUE &&
        ::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, TRUE,
                          DUPLICATE_SAME_ACCESS)) {
        return copy;
    }
    return nullptr;
}

std::string SystemMessage(DWORD error) {
    char text[256] = {};
    const DWORD size = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, text, sizeof text, nullptr);
    std::string message(text, size);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '.' || message.back() == ' ')) {
        message.pop_back();
    }
    return message.empty() ? "system error " + std::to_string(error) : message;
}

}  // namespace

// The running player and what the panel holds of it.
struct PlayerProcess::System {
    QString program_;
    QString path_;
    QString shown_name_;
    HANDLE process_ = nullptr;    // the running player's handle
    HANDLE stop_line_ = nullptr;  // the write end of its standard input
    HANDLE report_ = nullptr;     // the read end of its standard output
    bool spawn_reported_ = false;
};

PlayerProcess::PlayerProcess(QString program) : system_(std::make_unique<System>()) {
    system_->program_ = std::move(program);
}

PlayerProcess::~PlayerProcess() {
    Stop();
}

int PlayerProcess::Pid() const {
    return system_->process_ ? int(::GetProcessId(system_->process_)) : -1;
}

void PlayerProcess::Open(const QString& path, const QString& shown_name) {
    System& s = *system_;
    Stop();
    s.path_ = path;
    s.shown_name_ = shown_name;
}

void PlayerProcess::Play() {
    System& s = *system_;
    Stop();
    if (s.path_.isEmpty()) {
        return;
    }
    // The stop line: the player reads its end, the panel keeps the other.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE line_read = nullptr;
    HANDLE line_write = nullptr;
    if (!::CreatePipe(&line_read, &line_write, &inherit, 0)) {
        return;
    }
    ::SetHandleInformation(line_write, HANDLE_FLAG_INHERIT, 0);
    // The report line: the player's one byte before it ends by itself.
    HANDLE report_read = nullptr;
    HANDLE report_write = nullptr;
    if (!::CreatePipe(&report_read, &report_write, &inherit, 0)) {
        ::CloseHandle(line_read);
        ::CloseHandle(line_write);
        return;
    }
    ::SetHandleInformation(report_read, HANDLE_FLAG_INHERIT, 0);
    // Its lines go where the panel's go; nothing else of the panel's (not the
    // port) is handed down.
    const HANDLE error_out = Inheritable(::GetStdHandle(STD_ERROR_HANDLE));
    std::vector<HANDLE> handed{line_read, report_write};
    if (error_out) {
        handed.push_back(error_out);
    }
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributes_space(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes_space.data());
    const bool listed =
        ::InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
        ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handed.data(),
                                    handed.size() * sizeof(HANDLE), nullptr, nullptr);
    STARTUPINFOEXW start{};
    start.StartupInfo.cb = sizeof start;
    start.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    start.StartupInfo.hStdInput = line_read;
    start.StartupInfo.hStdOutput = report_write;
    start.StartupInfo.hStdError = error_out;
    start.lpAttributeList = listed ? attributes : nullptr;

    const std::wstring program = QDir::toNativeSeparators(s.program_).toStdWString();
    std::wstring command = Quoted(program) + L' ' +
                           Quoted(QDir::toNativeSeparators(s.path_).toStdWString()) + L' ' +
                           Quoted(s.shown_name_.toStdWString());
    PROCESS_INFORMATION started{};
    // Suspended until it is in the job, so that it never runs outside it;
    // below the panel's priority: the sound must not slow the windows.
    const DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW | BELOW_NORMAL_PRIORITY_CLASS |
                        (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
    const bool ok = ::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, flags,
                                     nullptr, nullptr, &start.StartupInfo, &started);
    const DWORD error = ok ? 0 : ::GetLastError();
    if (listed) {
        ::DeleteProcThreadAttributeList(attributes);
    }
    ::CloseHandle(line_read);
    ::CloseHandle(report_write);
    if (error_out) {
        ::CloseHandle(error_out);
    }
    if (!ok) {
        ::CloseHandle(line_write);
        ::CloseHandle(report_read);
        if (!std::exchange(s.spawn_reported_, true)) {
            Say("the sound player " + s.program_.toStdString() + " could not be started (" +
                SystemMessage(error) + "); the splash is silent");
        }
        return;
    }
    if (const HANDLE job = PlayerJob()) {
        ::AssignProcessToJobObject(job, started.hProcess);
    }
    ::ResumeThread(started.hThread);
    ::CloseHandle(started.hThread);
    s.process_ = started.hProcess;
    s.stop_line_ = line_write;
    s.report_ = report_read;
}

void PlayerProcess::Stop() {
    System& s = *system_;
    if (!s.process_) {
        return;
    }
    // The end of its stop line ends the sound; a player that does not answer
    // is ended.
    ::CloseHandle(std::exchange(s.stop_line_, nullptr));
    bool ended = ::WaitForSingleObject(s.process_, DWORD(kStopGrace.count())) == WAIT_OBJECT_0;
    bool killed = false;
    if (!ended) {
        killed = ::TerminateProcess(s.process_, kEndedByThePanel);
        ended = ::WaitForSingleObject(s.process_, DWORD(kKillBound.count())) == WAIT_OBJECT_0;
    }
    DWORD status = 0;
    // Its word, if it ended by itself: the pipe holds the byte, or nothing
    // and its end, since the player is gone.
    char word = 0;
    DWORD read = 0;
    const bool said = ended && ::ReadFile(s.report_, &word, 1, &read, nullptr) && read == 1;
    ::CloseHandle(std::exchange(s.report_, nullptr));
    if (!ended) {
        Say("the sound player (process " + std::to_string(::GetProcessId(s.process_)) +
            ") did not end when ended; left behind");
    } else if (::GetExitCodeProcess(s.process_, &status) && !said &&
               !(killed && status == kEndedByThePanel)) {
        // A player that crashed or aborted on the file: the sound is lost,
        // nothing else. One that ended by itself said so on its report line.
        char code[16];
        std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
        Say("the start-up sound " + s.shown_name_.toStdString() +
            ": cut short: its player ended without a word, with status " + code);
    }
    ::CloseHandle(std::exchange(s.process_, nullptr));
}

}  // namespace kelvoria

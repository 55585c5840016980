// A console for the Wine tests: runs a program attached to this console,
// waits until a file appears (the test has set the scene), sends the console
// Ctrl-C, as a key press in it does, and ends with the program's exit status.
// (Wine 8 sends no Ctrl-Break this way: GenerateConsoleCtrlEvent fails.)
//   kelvoria-console-ctrl.exe GO_FILE PROGRAM
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// This console's own process lets the event pass to the program.
BOOL WINAPI Swallow(DWORD) {
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelvoria-console-ctrl GO_FILE PROGRAM\n");
        return 2;
    }
    const wchar_t* go = argv[1];
    // A console of its own, whatever this was started from (under Wine,
    // started without a terminal, there is none to send events on).
    ::FreeConsole();
    if (!::AllocConsole()) {
        std::fprintf(stderr, "no console: error %lu\n", ::GetLastError());
        return 2;
    }
    ::SetConsoleCtrlHandler(Swallow, TRUE);

    std::wstring command = L"\"" + std::wstring(argv[2]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &process)) {
        std::fprintf(stderr, "cannot start the program: error %lu\n", ::GetLastError());
        return 2;
    }
    for (int tenths = 0; ::GetFileAttributesW(go) == INVALID_FILE_ATTRIBUTES; ++tenths) {
        if (tenths > 600 || ::WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) {
            std::fprintf(stderr, "the program ended, or no go within 60 s\n");
            return 2;
        }
    }
    if (!::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        std::fprintf(stderr, "cannot send the event: error %lu\n", ::GetLastError());
        return 2;
    }
    if (::WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "the program still runs 10 s after the event\n");
        ::TerminateProcess(process.hProcess, 3);
        return 3;
    }
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    std::printf("exit status %lu\n", status);
    return static_cast<int>(status);
}

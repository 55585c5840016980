// A log-off that another program refused, as Windows tells it to a window:
// first asked (WM_QUERYENDSESSION), then told that the session goes on
// (WM_ENDSESSION with wParam FALSE). Sent to the top-level window with the
// given title; ends with 0 once both were sent, 1 when there is no such window.
//   kelvoria-end-session.exe TITLE
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelvoria-end-session TITLE\n");
        return 2;
    }
    HWND window = ::FindWindowW(nullptr, argv[1]);
    if (!window) {
        std::fprintf(stderr, "no window of that title\n");
        return 1;
    }
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                          &answer);
    ::SendMessageTimeoutW(window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                          &answer);
    return 0;
}

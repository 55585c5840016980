// A sound player that crashes, for the Wine tests: started by the panel in
// place of kelvoria-sound-player.exe, and set up as that one is (no box, no
// debugger on a crash), it waits three seconds, as if playing, then writes through
// a null pointer, as a decoder or driver that trips on a file would; or, with
// KELVORIA_TEST_PLAYER_END=vanish, ends with status 0 and no word, as the
// player does under Wine when its audio driver aborts.
//   kelvoria-crashing-player.exe PATH NAME
#include <cstdlib>
#include <cstring>

#include "player_crash_win.h"

int wmain(int, wchar_t*[]) {
    kelvoria::EndPlayerOnCrash();
    ::Sleep(3000);
    const char* end = std::getenv("KELVORIA_TEST_PLAYER_END");
    if (end && std::strcmp(end, "vanish") == 0) {
        ::TerminateProcess(::GetCurrentProcess(), 0);
    }
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}

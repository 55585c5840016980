// A sound player that crashes, for the Wine tests: started by the panel in
// place of kelvoria-sound-player.exe, and set up as that one is (no box, no
// debugger on a crash), it waits a second, as if playing, then writes through
// a null pointer, as a decoder or driver that trips on a file would.
//   kelvoria-crashing-player.exe PATH NAME
#include "player_crash_win.h"

int wmain(int, wchar_t*[]) {
    kelvoria::EndPlayerOnCrash();
    ::Sleep(1000);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}

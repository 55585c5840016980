#pragma once

#include <windows.h>

namespace kelvoria {

// Called first in the sound player: a crash there (a decoder or an audio
// driver tripping on a file) ends it at once, with the exception's code as
// its status, which the panel names in one line. No box, no debugger: under
// Wine an unhandled exception otherwise starts one, which waits on the
// desktop.
inline void EndPlayerOnCrash() {
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    ::SetUnhandledExceptionFilter(
        [](EXCEPTION_POINTERS*) -> LONG { return EXCEPTION_EXECUTE_HANDLER; });
}

}  // namespace kelvoria

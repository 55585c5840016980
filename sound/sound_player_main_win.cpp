// kelvoria-sound-player.exe: plays the panel's start-up sound in a process of
// its own, so that the system's audio driver never lives in the panel: a
// driver or a file that aborts costs the sound and nothing else, and
// everything the sound took is given back when it ends.
//
//   kelvoria-sound-player.exe PATH NAME
//
// PATH is the file the panel checked, NAME how messages name it. Standard
// input is the panel's stop line: a byte on it, or its end (the panel
// stopping the sound, or gone), ends the sound at once. Exits 0 when the
// sound ended or was stopped, 1 when it could not be played, 2 when started
// wrongly, and in each case first writes one byte on standard output, its
// report line: a player that ends without it ended in a way of its own (under
// Wine an audio driver that aborts ends the process with status 0). A window
// program with no window: it never opens a console.
#include <windows.h>
// After windows.h, which defines its types.
#include <mmsystem.h>

#include <cstdio>
#include <string>

#include "player_crash_win.h"
#include "voice.h"

namespace {

// Every end of the player's own making: the word on the report line, then the status.
[[noreturn]] void End(UINT status) {
    const HANDLE report = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (report && report != INVALID_HANDLE_VALUE) {
        ::WriteFile(report, "E", 1, &written, nullptr);
    }
    ::ExitProcess(status);
}

struct Sound {
    const wchar_t* path;
    std::string name;
};

// Plays the file to its end on a thread of its own (winmm's PlaySoundW
// streams it); the process ends with the sound.
DWORD WINAPI PlayToTheEnd(void* sound_pointer) {
    const auto* sound = static_cast<const Sound*>(sound_pointer);
    // No default system sound stands in for a file that cannot be played.
    if (!::PlaySoundW(sound->path, nullptr, SND_FILENAME | SND_SYNC | SND_NODEFAULT)) {
        kelvoria::Say("the start-up sound " + sound->name +
                      ": not played: not a sound format that can be played");
        End(1);
    }
    End(0);
}

std::string Narrow(const wchar_t* wide) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(size > 0 ? std::size_t(size) : 1, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.pop_back();
    return text;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 3) {
        kelvoria::Say("kelvoria-sound-player is started by the panel, not by hand");
        End(2);
    }
    kelvoria::EndPlayerOnCrash();
    // No output device: silence, as on other systems.
    if (::waveOutGetNumDevs() == 0) {
        End(0);
    }
    const HANDLE stop_line = ::GetStdHandle(STD_INPUT_HANDLE);
    if (stop_line == nullptr || stop_line == INVALID_HANDLE_VALUE) {
        End(2);  // nothing would ever stop the sound
    }
    static Sound sound{argv[1], Narrow(argv[2])};
    const HANDLE player = ::CreateThread(nullptr, 0, PlayToTheEnd, &sound, 0, nullptr);
    if (!player) {
        End(1);
    }
    // A byte, or the end of the line: the sound stops at once.
    char byte = 0;
    DWORD read = 0;
    ::ReadFile(stop_line, &byte, 1, &read, nullptr);
    ::PlaySoundW(nullptr, nullptr, 0);
    End(0);
}

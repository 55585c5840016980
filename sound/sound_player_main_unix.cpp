// kelvoria-sound-player: plays the panel's start-up sound in a process of its
// own, so that the sound libraries, the file's decoding and the sound server
// never live in the panel: a file that trips a decoder, or a server that
// hangs, costs the sound and nothing else, and everything the sound took is
// given back when it ends.
//
//   kelvoria-sound-player NAME PANEL_PID
//
// The file is open on descriptor 3, already checked by the panel; NAME is how
// messages name it. Standard input is the panel's stop line: a byte on it, or
// its end (the panel stopping the sound, or gone), ends the sound at once.
// Exits 0 when the sound ended or was stopped, 1 when it could not be played,
// 2 when started wrongly.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "pulse_sound_unix.h"
#include "voice.h"

namespace {

extern "C" void EndGroup(int) {
    ::kill(0, SIGKILL);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        kelvoria::Say("kelvoria-sound-player is started by the panel, not by hand");
        return 2;
    }
    // Ends with the panel, however the panel ends, and so does whatever it
    // started: the panel makes it the leader of a group of its own, which the
    // signal ends whole. Not at all if the panel has ended already.
    if (::getpgrp() == ::getpid()) {
        struct sigaction end_group {};
        end_group.sa_handler = EndGroup;
        sigemptyset(&end_group.sa_mask);
        // Without its handler the group cannot be ended from here: the
        // player itself still is.
        const bool handled = ::sigaction(SIGTERM, &end_group, nullptr) == 0;
        ::prctl(PR_SET_PDEATHSIG, handled ? SIGTERM : SIGKILL);
    } else {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    }
    if (std::to_string(::getppid()) != argv[2]) {
        return 0;
    }
    // The sound takes the lowest share of the processor: it must not slow the
    // windows or anything else.
    // Refused, the sound plays at the usual share: nothing to tell anyone.
    (void)::setpriority(PRIO_PROCESS, 0, 19);
    kelvoria::PulseSound sound(argv[1]);
    return sound.Play(3, STDIN_FILENO);
}

// Which commands start the sound's thread: only those for a WAV device, and
// never a Stop, since nothing started has anything to stop.
#include <gtest/gtest.h>

#include <initializer_list>

#include "sound_command.h"
#include "sound_control.h"

namespace kelvoria {
namespace {

// Each case sends its commands in order and then checks whether the thread started. The file named
// does not exist, yet Open or Play on a WAV device still starts the thread.
TEST(SoundControl, OnlyOpenOrPlayOnAWaveDeviceStartsTheThread) {
    struct Case {
        const char* what;
        bool set_device;
        SoundDevice device;
        std::initializer_list<SoundCommand> commands;
        bool started;
    };
    const Case cases[] = {
        {"Open on a WAV device", true, SoundDevice::WaveAudio, {SoundCommand::Open}, true},
        {"Play on a WAV device", true, SoundDevice::WaveAudio, {SoundCommand::Play}, true},
        {"Stop on a WAV device", true, SoundDevice::WaveAudio, {SoundCommand::Stop}, false},
        {"no device set",
         false,
         SoundDevice::None,
         {SoundCommand::Open, SoundCommand::Play},
         false},
        {"no device", true, SoundDevice::None, {SoundCommand::Open, SoundCommand::Play}, false},
    };
    for (const Case& c : cases) {
        // A new control for each case, so a thread started by one case never carries into the
        // next.
        SoundControl sound;
        if (c.set_device) {
            // The "no device set" case skips this call, so the default device is checked as well
            // as an explicit None.
            sound.SetDeviceType(c.device);
        }
        sound.SetFileName(QStringLiteral("C:\\My Music\\none here.wav"));
        for (const SoundCommand command : c.commands) {
            sound.Command(command);
        }
        EXPECT_EQ(sound.ThreadRunning(), c.started) << c.what;
        // Finish must succeed whether or not a thread was started.
        EXPECT_TRUE(sound.Finish()) << c.what;
    }
}

}  // namespace
}  // namespace kelvoria

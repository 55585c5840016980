#pragma once

namespace kelvoria {

// The kind of device the start-up sound is set to drive. Only a WAV file's
// (the original control's "WaveAudio") makes a sound; until one is set,
// commands start nothing.
enum class SoundDevice { None, WaveAudio };

// What the start-up sound is told to do: Open and Play start the file once
// from its beginning, Stop ends it.
enum class SoundCommand { Open, Play, Stop };

}  // namespace kelvoria

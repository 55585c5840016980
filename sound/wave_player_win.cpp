// The sound module on Windows: the system's own WAV player (winmm's
// PlaySoundW), which streams the file on a thread of its own and needs
// nothing beside the program.
#include <windows.h>
// After windows.h, which defines its types.
#include <mmsystem.h>

#include <QDir>
#include <cstdio>
#include <string>

#include "sound_player.h"

namespace {

class WavePlayer : public kelvoria::SoundPlayer {
public:
    ~WavePlayer() override { Stop(); }

    void Open(const QString& path, const QString& shown_name) override {
        path_ = QDir::toNativeSeparators(path).toStdWString();
        shown_name_ = shown_name;
    }
    void Play() override {
        // Asynchronous: returns once the file is opened and playing starts;
        // no default system sound stands in for a file that cannot be played.
        if (!::PlaySoundW(path_.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT)) {
            std::fprintf(stderr,
                         "Kelvoria Shutter Display: the start-up sound %s is not played: not a "
                         "sound format that can be played\n",
                         qPrintable(shown_name_));
        }
    }
    void Stop() override { ::PlaySoundW(nullptr, nullptr, 0); }

private:
    std::wstring path_;
    QString shown_name_;
};

}  // namespace

extern "C" Q_DECL_EXPORT kelvoria::SoundPlayer* kelvoria_create_sound_player() {
    // No output device: silence, as on other systems.
    if (::waveOutGetNumDevs() == 0) {
        return nullptr;
    }
    return new WavePlayer;
}

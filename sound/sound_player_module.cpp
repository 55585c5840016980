// The sound module: plays a file through Qt Multimedia's media player, which
// streams and decodes it with FFmpeg (8-, 16- and 24-bit PCM, float,
// mu-law...) instead of reading it into memory whole.
#include <QAudioDevice>
#include <QAudioOutput>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <cstdio>

#include "sound_player.h"

namespace {

class MediaSoundPlayer : public kelvoria::SoundPlayer {
public:
    MediaSoundPlayer() {
        player_.setAudioOutput(&output_);
        QObject::connect(&player_, &QMediaPlayer::errorOccurred,
                         [this](QMediaPlayer::Error, const QString& text) { Report(text); });
        QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged,
                         [this](QMediaPlayer::MediaStatus status) {
                             if (status == QMediaPlayer::InvalidMedia) {
                                 Report(QStringLiteral("not a sound format that can be played"));
                             }
                         });
    }

    void Open(const QString& path, const QString& shown_name) override {
        shown_name_ = shown_name;
        player_.setSource(QUrl::fromLocalFile(path));
    }
    void Play() override {
        // From the beginning; a seek while the file is still loading would
        // leave the player stalled, and it starts at 0 anyway.
        if (player_.position() != 0) {
            player_.setPosition(0);
        }
        player_.play();
    }
    void Stop() override { player_.stop(); }

private:
    // Once: a file that cannot be played says so, and is then simply silent.
    void Report(const QString& text) {
        if (reported_) {
            return;
        }
        reported_ = true;
        std::fprintf(stderr, "Kelvoria Shutter Display: the start-up sound %s is not played: %s\n",
                     qPrintable(shown_name_), qPrintable(text));
    }

    QMediaPlayer player_;
    QAudioOutput output_;
    QString shown_name_;
    bool reported_ = false;
};

}  // namespace

extern "C" Q_DECL_EXPORT kelvoria::SoundPlayer* kelvoria_create_sound_player() {
    // Qt's FFmpeg back end decodes every WAV encoding played here with
    // what libqt6multimedia6 already brings; the GStreamer one needs more
    // plugins. The FFmpeg one of Qt 6.4 lists its codecs as debug output,
    // which is no news to the operator.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) {
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    }
    // No output at all (no sound server): silence. The FFmpeg back end of
    // Qt 6.4 would write to a sink it never opened.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        return nullptr;
    }
    return new MediaSoundPlayer;
}

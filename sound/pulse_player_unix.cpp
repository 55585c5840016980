// The sound module on Linux: libsndfile decodes the file a little at a time
// as the sound server asks for more, and libpulse's asynchronous API plays
// it, served by PulseAudio or by PipeWire's pulse server alike. Nothing here
// waits on the server: every step runs in libpulse's own thread, and each
// wait for the server has a deadline after which the sound is given up.
#include <pulse/pulseaudio.h>
#include <sndfile.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "sound_player.h"
#include "voice.h"

namespace {

using kelvoria::ProgramName;
using kelvoria::Say;

using std::chrono::microseconds;
using namespace std::chrono_literals;

// How long the server may take to accept the connection and open the stream,
// and to play out the end of the sound, before it is given up.
constexpr microseconds kServerDeadline = 2s;
// What the server holds ahead of the speaker: short, so that the last of the
// sound drains well within the deadline.
constexpr microseconds kBufferAhead = 250ms;

class PulsePlayer : public kelvoria::SoundPlayer {
public:
    PulsePlayer() : loop_(pa_threaded_mainloop_new()) {
        if (!loop_) {
            return;
        }
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
        end_later_ = api->defer_new(api, &PulsePlayer::OnEndLater, this);
        api->defer_enable(end_later_, 0);
        if (pa_threaded_mainloop_start(loop_) < 0) {
            pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
        }
    }
    ~PulsePlayer() override {
        if (loop_) {
            pa_threaded_mainloop_lock(loop_);
            EndSound();
            pa_threaded_mainloop_unlock(loop_);
            pa_threaded_mainloop_stop(loop_);
            pa_threaded_mainloop_free(loop_);
        }
        CloseFile();
    }
    PulsePlayer(const PulsePlayer&) = delete;
    PulsePlayer& operator=(const PulsePlayer&) = delete;

    void Open(const QString& path, const QString& shown_name) override {
        if (!loop_) {
            return;
        }
        Locked lock(loop_);
        EndSound();
        CloseFile();
        shown_name_ = shown_name.toLocal8Bit();
        reported_ = false;
        at_start_ = true;
        SF_INFO info{};
        file_ = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
        if (!file_) {
            Report("not played: not a sound format that can be played (%s)", sf_strerror(nullptr));
            return;
        }
        // Checked before anything is handed to the server: a header may
        // claim any rate or channel count.
        if (info.samplerate <= 0 || unsigned(info.samplerate) > PA_RATE_MAX || info.channels <= 0 ||
            unsigned(info.channels) > PA_CHANNELS_MAX) {
            Report("not played: %d Hz, %d channels: more than a sound server plays",
                   info.samplerate, info.channels);
            CloseFile();
            return;
        }
        // Every encoding is read as float: the server converts it to what the
        // output wants, and no encoding needs a case of its own here.
        spec_ = {PA_SAMPLE_FLOAT32NE, std::uint32_t(info.samplerate), std::uint8_t(info.channels)};
        if (!pa_sample_spec_valid(&spec_) ||
            !pa_channel_map_init_extend(&map_, spec_.channels, PA_CHANNEL_MAP_DEFAULT)) {
            Report("not played: %d Hz, %d channels: not a layout a sound server plays",
                   info.samplerate, info.channels);
            CloseFile();
        }
    }

    void Play() override {
        if (!loop_) {
            return;
        }
        Locked lock(loop_);
        EndSound();
        if (!file_) {
            return;
        }
        // From the beginning: only a file already read from goes back, as
        // some formats cannot seek at all.
        if (!at_start_) {
            if (sf_seek(file_, 0, SEEK_SET) != 0) {
                Report("not played again: it cannot go back to its beginning");
                return;
            }
            at_start_ = true;
        }
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), ProgramName().data());
        if (!context_) {
            return;
        }
        pa_context_set_state_callback(context_, &PulsePlayer::OnContextState, this);
        // Never starts a server of its own: no server is simply silence.
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            EndSound();
            return;
        }
        SetDeadline("did not answer");
    }

    void Stop() override {
        if (loop_) {
            Locked lock(loop_);
            EndSound();
        }
    }

private:
    struct Locked {
        explicit Locked(pa_threaded_mainloop* loop) : loop(loop) {
            pa_threaded_mainloop_lock(loop);
        }
        ~Locked() { pa_threaded_mainloop_unlock(loop); }
        pa_threaded_mainloop* loop;
    };

    // The callbacks below run in libpulse's thread with the loop locked.

    static void OnContextState(pa_context* context, void* self_pointer) {
        auto* self = static_cast<PulsePlayer*>(self_pointer);
        if (context != self->context_) {
            return;
        }
        switch (pa_context_get_state(context)) {
            case PA_CONTEXT_READY:
                self->OpenStream();
                break;
            case PA_CONTEXT_FAILED:
                // No server listening is the ordinary silent case; a server
                // that fails the connection or goes away while playing is
                // worth a line.
                if (const int error = pa_context_errno(context); self->started_) {
                    self->Report("cut short: the sound server went away (%s)", pa_strerror(error));
                } else if (error != PA_ERR_CONNECTIONREFUSED) {
                    self->Report("not played: the sound server failed the connection (%s)",
                                 pa_strerror(error));
                }
                self->EndSoundLater();
                break;
            case PA_CONTEXT_TERMINATED:
                self->EndSoundLater();
                break;
            default:
                break;
        }
    }

    void OpenStream() {
        stream_ = pa_stream_new(context_, "Start-up sound", &spec_, &map_);
        if (!stream_) {
            ReportRefusal();
            EndSoundLater();
            return;
        }
        pa_stream_set_state_callback(stream_, &PulsePlayer::OnStreamState, this);
        pa_stream_set_write_callback(stream_, &PulsePlayer::OnWritable, this);
        const auto bytes = std::uint32_t(pa_usec_to_bytes(kBufferAhead.count(), &spec_));
        const pa_buffer_attr buffer{std::uint32_t(-1), bytes, std::uint32_t(-1), std::uint32_t(-1),
                                    std::uint32_t(-1)};
        if (pa_stream_connect_playback(stream_, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr,
                                       nullptr) < 0) {
            ReportRefusal();
            EndSoundLater();
        }
    }

    static void OnStreamState(pa_stream* stream, void* self_pointer) {
        auto* self = static_cast<PulsePlayer*>(self_pointer);
        if (stream != self->stream_) {
            return;
        }
        switch (pa_stream_get_state(stream)) {
            case PA_STREAM_READY:
                self->started_ = true;
                self->ClearDeadline();
                break;
            case PA_STREAM_FAILED:
                self->ReportRefusal();
                self->EndSoundLater();
                break;
            default:
                break;
        }
    }

    static void OnWritable(pa_stream* stream, size_t bytes, void* self_pointer) {
        auto* self = static_cast<PulsePlayer*>(self_pointer);
        if (stream == self->stream_ && !self->draining_) {
            self->Feed(bytes);
        }
    }

    // Decodes as much as the server asks for, straight into its buffer.
    void Feed(size_t bytes) {
        const size_t frame = pa_frame_size(&spec_);
        while (bytes >= frame) {
            void* data = nullptr;
            size_t size = bytes;
            if (pa_stream_begin_write(stream_, &data, &size) < 0 || !data || size < frame) {
                return;
            }
            at_start_ = false;
            const sf_count_t frames =
                sf_readf_float(file_, static_cast<float*>(data), sf_count_t(size / frame));
            if (frames <= 0) {
                // The end, or a file that cannot be read further.
                pa_stream_cancel_write(stream_);
                Drain();
                return;
            }
            if (pa_stream_write(stream_, data, size_t(frames) * frame, nullptr, 0,
                                PA_SEEK_RELATIVE) < 0) {
                EndSoundLater();
                return;
            }
            bytes -= std::min(bytes, size_t(frames) * frame);
        }
    }

    void Drain() {
        draining_ = true;
        SetDeadline(nullptr);
        if (pa_operation* op = pa_stream_drain(stream_, &PulsePlayer::OnDrained, this)) {
            pa_operation_unref(op);
        } else {
            EndSoundLater();
        }
    }

    static void OnDrained(pa_stream* stream, int, void* self_pointer) {
        auto* self = static_cast<PulsePlayer*>(self_pointer);
        if (stream == self->stream_) {
            self->EndSoundLater();
        }
    }

    // A wait for the server that ends the sound when it passes; what names
    // the wait on standard error, or nothing for a silent end.
    void SetDeadline(const char* what) {
        ClearDeadline();
        deadline_what_ = what;
        deadline_ = pa_context_rttime_new(context_, pa_rtclock_now() + kServerDeadline.count(),
                                          &PulsePlayer::OnDeadline, this);
    }
    void ClearDeadline() {
        if (deadline_) {
            pa_threaded_mainloop_get_api(loop_)->time_free(deadline_);
            deadline_ = nullptr;
        }
    }
    static void OnDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                           void* self_pointer) {
        auto* self = static_cast<PulsePlayer*>(self_pointer);
        if (self->deadline_what_) {
            self->Report("not played: the sound server %s within %lld s", self->deadline_what_,
                         static_cast<long long>(kServerDeadline.count() / 1000000));
        }
        self->EndSound();
    }

    // Ends the sound from inside one of libpulse's callbacks: the context
    // and the stream are released once that callback has returned.
    void EndSoundLater() {
        ClearDeadline();
        pa_threaded_mainloop_get_api(loop_)->defer_enable(end_later_, 1);
        // Nothing more of this sound reaches the server or this player.
        if (stream_) {
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_set_write_callback(stream_, nullptr, nullptr);
        }
    }
    static void OnEndLater(pa_mainloop_api*, pa_defer_event*, void* self_pointer) {
        static_cast<PulsePlayer*>(self_pointer)->EndSound();
    }

    // Disconnects from the server at once; the server drops whatever it
    // still holds of the sound.
    void EndSound() {
        ClearDeadline();
        pa_threaded_mainloop_get_api(loop_)->defer_enable(end_later_, 0);
        draining_ = false;
        started_ = false;
        if (stream_) {
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_set_write_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
            stream_ = nullptr;
        }
        if (context_) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
            context_ = nullptr;
        }
    }

    void CloseFile() {
        if (file_) {
            sf_close(file_);
            file_ = nullptr;
        }
    }

    void ReportRefusal() {
        char format[PA_SAMPLE_SPEC_SNPRINT_MAX];
        pa_sample_spec_snprint(format, sizeof format, &spec_);
        Report("not played: the sound server refused %s (%s)", format,
               pa_strerror(context_ ? pa_context_errno(context_) : PA_ERR_UNKNOWN));
    }

    // Once per file: a sound that cannot be played says why, and the splash
    // is then simply silent.
    template <typename... Args>
    void Report(const char* format, Args... args) {
        if (reported_) {
            return;
        }
        reported_ = true;
        const int size = std::snprintf(nullptr, 0, format, args...);
        std::string text(size > 0 ? std::size_t(size) : 0, '\0');
        std::snprintf(text.data(), text.size() + 1, format, args...);
        Say("the start-up sound " + std::string(shown_name_.constData()) + ": " + text);
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* deadline_ = nullptr;
    const char* deadline_what_ = nullptr;
    pa_defer_event* end_later_ = nullptr;
    bool draining_ = false;
    bool started_ = false;  // the stream has been ready: the sound has begun
    SNDFILE* file_ = nullptr;
    bool at_start_ = true;  // nothing read since the file was opened or rewound
    pa_sample_spec spec_{};
    pa_channel_map map_{};
    QByteArray shown_name_;
    bool reported_ = false;
};

}  // namespace

extern "C" Q_DECL_EXPORT kelvoria::SoundPlayer* kelvoria_create_sound_player() {
    return new PulsePlayer;
}

#include "pulse_sound_unix.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "voice.h"

namespace kelvoria {

namespace {

using std::chrono::microseconds;
using namespace std::chrono_literals;

// How long the server may take to accept the connection and open the stream,
// and to play out the end of the sound, before it is given up.
constexpr microseconds kServerDeadline = 2s;
// What the server holds ahead of the speaker: short, so that the last of the
// sound drains well within the deadline.
constexpr microseconds kBufferAhead = 250ms;

}  // namespace

PulseSound::PulseSound(std::string shown_name)
    : shown_name_(std::move(shown_name)), loop_(pa_mainloop_new()) {}

PulseSound::~PulseSound() {
    Release();
    if (loop_) {
        pa_mainloop_free(loop_);
    }
}

int PulseSound::Play(int file_fd, int stop_fd) {
    if (!OpenFile(file_fd)) {
        return 1;
    }
    if (!loop_) {
        return 1;
    }
    pa_mainloop_api* api = pa_mainloop_get_api(loop_);
    stop_watch_ =
        api->io_new(api, stop_fd, pa_io_event_flags_t(PA_IO_EVENT_INPUT | PA_IO_EVENT_HANGUP),
                    &PulseSound::OnStop, this);
    context_ = pa_context_new(api, ProgramName().data());
    if (!context_) {
        return 1;
    }
    pa_context_set_state_callback(context_, &PulseSound::OnContextState, this);
    // Never starts a server of its own: no server is simply silence.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return 0;
    }
    SetDeadline("not played: the sound server did not answer");
    if (pa_mainloop_run(loop_, nullptr) < 0) {
        status_ = 1;
    }
    Release();
    return status_;
}

bool PulseSound::OpenFile(int file_fd) {
    SF_INFO info{};
    file_ = sf_open_fd(file_fd, SFM_READ, &info, SF_TRUE);
    if (!file_) {
        Report("not played: not a sound format that can be played (%s)", sf_strerror(nullptr));
        return false;
    }
    // Checked before anything is handed to the server: a header may claim
    // any rate or channel count.
    if (info.samplerate <= 0 || unsigned(info.samplerate) > PA_RATE_MAX || info.channels <= 0 ||
        unsigned(info.channels) > PA_CHANNELS_MAX) {
        Report("not played: %d Hz, %d channels: more than a sound server plays", info.samplerate,
               info.channels);
        return false;
    }
    // Every encoding is read as float: the server converts it to what the
    // output wants, and no encoding needs a case of its own here.
    spec_ = {PA_SAMPLE_FLOAT32NE, std::uint32_t(info.samplerate), std::uint8_t(info.channels)};
    if (!pa_sample_spec_valid(&spec_) ||
        !pa_channel_map_init_extend(&map_, spec_.channels, PA_CHANNEL_MAP_DEFAULT)) {
        Report("not played: %d Hz, %d channels: not a layout a sound server plays", info.samplerate,
               info.channels);
        return false;
    }
    return true;
}

// The callbacks below run in the main loop, one at a time.

void PulseSound::OnContextState(pa_context* context, void* self_pointer) {
    auto* self = static_cast<PulseSound*>(self_pointer);
    if (self->ended_) {
        return;
    }
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            // It answered: from now on the wait is for a stream to a sink (a
            // server with no session manager answers but gives neither).
            self->SetDeadline(
                "not played: the sound server answered, but no stream or sink came up");
            self->OpenStream();
            break;
        case PA_CONTEXT_FAILED:
            // No server listening is the ordinary silent case; a server that
            // fails the connection or goes away while playing is worth a line.
            if (const int error = pa_context_errno(context); self->started_) {
                self->Report("cut short: the sound server went away (%s)", pa_strerror(error));
            } else if (error != PA_ERR_CONNECTIONREFUSED) {
                self->Report("not played: the sound server failed the connection (%s)",
                             pa_strerror(error));
            }
            self->End(0);
            break;
        case PA_CONTEXT_TERMINATED:
            self->End(0);
            break;
        default:
            break;
    }
}

void PulseSound::OpenStream() {
    stream_ = pa_stream_new(context_, "Start-up sound", &spec_, &map_);
    if (!stream_) {
        ReportRefusal();
        End(1);
        return;
    }
    pa_stream_set_state_callback(stream_, &PulseSound::OnStreamState, this);
    pa_stream_set_write_callback(stream_, &PulseSound::OnWritable, this);
    const auto bytes = std::uint32_t(pa_usec_to_bytes(kBufferAhead.count(), &spec_));
    const pa_buffer_attr buffer{std::uint32_t(-1), bytes, std::uint32_t(-1), std::uint32_t(-1),
                                std::uint32_t(-1)};
    if (pa_stream_connect_playback(stream_, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr,
                                   nullptr) < 0) {
        ReportRefusal();
        End(1);
    }
}

void PulseSound::OnStreamState(pa_stream* stream, void* self_pointer) {
    auto* self = static_cast<PulseSound*>(self_pointer);
    if (self->ended_) {
        return;
    }
    switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            self->started_ = true;
            // From now on the server must keep asking for the sound.
            self->SetDeadline("cut short: the sound server took nothing more");
            break;
        case PA_STREAM_FAILED:
            if (self->started_) {
                // Its output went away while it played (a device removed, say).
                self->Report("cut short: the sound server ended the stream (%s)",
                             pa_strerror(pa_context_errno(self->context_)));
                self->End(0);
            } else {
                self->ReportRefusal();
                self->End(1);
            }
            break;
        default:
            break;
    }
}

void PulseSound::OnWritable(pa_stream*, size_t bytes, void* self_pointer) {
    auto* self = static_cast<PulseSound*>(self_pointer);
    if (!self->ended_ && !self->draining_) {
        self->RestartDeadline();
        self->Feed(bytes);
    }
}

// Decodes as much as the server asks for, straight into its buffer.
void PulseSound::Feed(size_t bytes) {
    const size_t frame = pa_frame_size(&spec_);
    while (bytes >= frame) {
        void* data = nullptr;
        size_t size = bytes;
        if (pa_stream_begin_write(stream_, &data, &size) < 0 || !data || size < frame) {
            return;
        }
        const sf_count_t frames =
            sf_readf_float(file_, static_cast<float*>(data), sf_count_t(size / frame));
        if (frames <= 0) {
            // The end, or a file that cannot be read further.
            pa_stream_cancel_write(stream_);
            Drain();
            return;
        }
        if (pa_stream_write(stream_, data, size_t(frames) * frame, nullptr, 0, PA_SEEK_RELATIVE) <
            0) {
            End(0);
            return;
        }
        bytes -= std::min(bytes, size_t(frames) * frame);
    }
}

void PulseSound::Drain() {
    draining_ = true;
    SetDeadline(nullptr);
    if (pa_operation* op = pa_stream_drain(stream_, &PulseSound::OnDrained, this)) {
        pa_operation_unref(op);
    } else {
        End(0);
    }
}

void PulseSound::OnDrained(pa_stream*, int, void* self_pointer) {
    static_cast<PulseSound*>(self_pointer)->End(0);
}

// A wait for the server that ends the sound when it passes; what names the
// wait on standard error, or nothing for a silent end.
void PulseSound::SetDeadline(const char* what) {
    ClearDeadline();
    deadline_what_ = what;
    deadline_ = pa_context_rttime_new(context_, pa_rtclock_now() + kServerDeadline.count(),
                                      &PulseSound::OnDeadline, this);
}

void PulseSound::RestartDeadline() {
    if (deadline_) {
        pa_context_rttime_restart(context_, deadline_, pa_rtclock_now() + kServerDeadline.count());
    }
}

void PulseSound::ClearDeadline() {
    if (deadline_) {
        pa_mainloop_get_api(loop_)->time_free(deadline_);
        deadline_ = nullptr;
    }
}

void PulseSound::OnDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                            void* self_pointer) {
    auto* self = static_cast<PulseSound*>(self_pointer);
    if (self->ended_) {
        return;  // ended by something else in the same pass of the loop
    }
    if (self->deadline_what_) {
        self->Report("%s within %lld s", self->deadline_what_,
                     static_cast<long long>(kServerDeadline.count() / 1000000));
    }
    self->End(0);
}

void PulseSound::OnStop(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t,
                        void* self_pointer) {
    static_cast<PulseSound*>(self_pointer)->End(0);
}

// Leaves the main loop after this callback; the server and the file are let
// go of there, outside every callback.
void PulseSound::End(int status) {
    if (!ended_) {
        ended_ = true;
        status_ = status;
        pa_mainloop_quit(loop_, status);
    }
}

// Disconnects from the server at once; the server drops whatever it still
// holds of the sound.
void PulseSound::Release() {
    ClearDeadline();
    if (stop_watch_) {
        pa_mainloop_get_api(loop_)->io_free(stop_watch_);
        stop_watch_ = nullptr;
    }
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
    if (file_) {
        sf_close(file_);
        file_ = nullptr;
    }
}

void PulseSound::ReportRefusal() {
    char format[PA_SAMPLE_SPEC_SNPRINT_MAX];
    pa_sample_spec_snprint(format, sizeof format, &spec_);
    Report("not played: the sound server refused %s (%s)", format,
           pa_strerror(context_ ? pa_context_errno(context_) : PA_ERR_UNKNOWN));
}

// Once: a sound that cannot be played says why, and the splash is then
// simply silent.
template <typename... Args>
void PulseSound::Report(const char* format, Args... args) {
    if (reported_) {
        return;
    }
    reported_ = true;
    const int size = std::snprintf(nullptr, 0, format, args...);
    std::string text(size > 0 ? std::size_t(size) : 0, '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    Say("the start-up sound " + shown_name_ + ": " + text);
}

}  // namespace kelvoria

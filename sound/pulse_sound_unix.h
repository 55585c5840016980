#pragma once

#include <pulse/pulseaudio.h>
#include <sndfile.h>

#include <string>

namespace kelvoria {

// One sound file played once through the desktop's sound server: libsndfile
// decodes it a little at a time as the server asks for more, and libpulse's
// asynchronous API plays it, served by PulseAudio or by PipeWire's pulse
// server alike. Nothing waits on the server without a deadline: the
// connection and the stream each have 2 s to come up, the server 2 s between
// two requests for more while it plays, the last of the sound 2 s to drain,
// and a byte or the end of the stop descriptor ends it at once.
// What goes wrong is said once on standard error, naming the file.
class PulseSound {
public:
    explicit PulseSound(std::string shown_name);
    ~PulseSound();
    PulseSound(const PulseSound&) = delete;
    PulseSound& operator=(const PulseSound&) = delete;

    // Plays the file open on file_fd from its beginning until it ends, fails
    // or stop_fd becomes readable (a byte, or its writer gone). Takes the
    // file descriptor; returns 0 when the sound ended or was stopped, 1 when
    // it could not be played.
    int Play(int file_fd, int stop_fd);

private:
    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnWritable(pa_stream* stream, size_t bytes, void* self);
    static void OnDrained(pa_stream* stream, int success, void* self);
    static void OnDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
    static void OnStop(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self);

    bool OpenFile(int file_fd);
    void OpenStream();
    void Feed(size_t bytes);
    void Drain();
    void SetDeadline(const char* what);
    void RestartDeadline();
    void ClearDeadline();
    void End(int status);
    void Release();
    void ReportRefusal();
    template <typename... Args>
    void Report(const char* format, Args... args);

    std::string shown_name_;
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* deadline_ = nullptr;
    const char* deadline_what_ = nullptr;
    pa_io_event* stop_watch_ = nullptr;
    bool draining_ = false;
    bool started_ = false;  // the stream has been ready: the sound has begun
    bool ended_ = false;
    int status_ = 0;
    SNDFILE* file_ = nullptr;
    pa_sample_spec spec_{};
    pa_channel_map map_{};
    bool reported_ = false;
};

}  // namespace kelvoria

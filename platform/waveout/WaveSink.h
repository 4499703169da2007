#pragma once
// Where a wave output device sends its PCM: the sound card through ALSA, or a
// null sink that only keeps time. A sink is used by one thread at a time.

#include "platform/waveout/WaveFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace talvorn {

class IWaveSink {
public:
    virtual ~IWaveSink() = default;
    // Plays `frames` frames; blocks until the sink has taken them.
    virtual void Play(const int16_t* samples, size_t frames) = 0;
    // Frames the listener has heard since the sink was opened.
    virtual uint64_t FramesPlayed() = 0;
    virtual void Pause(bool paused) = 0;
    // Throws away every frame taken but not yet heard.
    virtual void Drop() = 0;
};

// Null when ALSA cannot open the device.
std::unique_ptr<IWaveSink> OpenAlsaSink(const WaveFormat& format, const char* device);
// Consumes frames in real time on the steady clock, `speed` times faster.
std::unique_ptr<IWaveSink> OpenNullSink(const WaveFormat& format, double speed);

} // namespace talvorn

#pragma once
// Wave output device: plays buffers of 16-bit PCM in the order they are
// written and calls the completion callback for each once it has been heard
// (or thrown away by Reset). The PCM goes to ALSA's "default" device; when
// ALSA cannot open it, or TALVORN_AUDIO=null, to a null device that consumes
// each buffer in real time on the steady clock (TALVORN_AUDIO_SPEED=N plays N
// times faster, for tests). Both count the frames played: the device clock.
//
// The volume is a software gain per channel, 0..65535, left in the low word
// and right in the high word; a sample s becomes s × gain / 65535.

#include "platform/waveout/WaveFormat.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace talvorn {

class IWaveSink;

// One buffer of PCM. The writer owns it and leaves it alone from Write to its
// completion.
struct WaveBuffer {
    std::vector<uint8_t> m_data;
    size_t m_length = 0; // bytes to play, a whole number of frames
};

class CWaveOut {
public:
    using Completion = std::function<void(WaveBuffer&)>;
    enum class Backend { automatic, alsa, null };

    struct Options {
        Backend m_backend = Backend::automatic;
        // Speed of the null device; 0 takes TALVORN_AUDIO_SPEED, else 1.
        double m_speed = 0;
        std::string m_alsaDevice = "default";
    };

    // Null when the format cannot be played (no channels or no rate) or the
    // ALSA backend was asked for and cannot open.
    static std::unique_ptr<CWaveOut> Open(const WaveFormat& format, Completion completion, const Options& options);
    static std::unique_ptr<CWaveOut> Open(const WaveFormat& format, Completion completion)
    {
        return Open(format, std::move(completion), Options());
    }

    CWaveOut(const CWaveOut&) = delete;
    CWaveOut& operator=(const CWaveOut&) = delete;
    // Completes every buffer still queued, then closes.
    ~CWaveOut();

    void Write(WaveBuffer& buffer);
    void Pause();
    void Restart();
    // Stops playing and completes every queued buffer before it returns.
    void Reset();

    void SetVolume(uint32_t volume);
    uint32_t GetVolume() const;

    uint64_t FramesPlayed() const;
    const WaveFormat& Format() const { return m_format; }
    bool IsNullDevice() const { return m_nullDevice; }

private:
    struct InFlight {
        WaveBuffer* m_buffer;
        uint64_t m_endFrame; // sink frame count at which it has been heard
    };

    CWaveOut(const WaveFormat& format, Completion completion, std::unique_ptr<IWaveSink> sink, bool nullDevice);
    void Run();
    void CompleteHeard(std::unique_lock<std::mutex>& lock);
    void ApplyGain(const uint8_t* source, size_t bytes, uint32_t volume);

    const WaveFormat m_format;
    const Completion m_completion;
    std::unique_ptr<IWaveSink> m_sink;
    const bool m_nullDevice;
    const size_t m_chunkBytes;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_resetDone;
    std::deque<WaveBuffer*> m_queue;
    std::deque<InFlight> m_inFlight;
    size_t m_offset = 0; // bytes of the queue's head already played
    uint64_t m_framesWritten = 0;
    uint64_t m_framesPlayed = 0;
    uint32_t m_volume = 0xFFFFFFFF;
    bool m_paused = false;
    bool m_closing = false;
    uint64_t m_resetsAsked = 0;
    uint64_t m_resetsDone = 0;
    std::vector<int16_t> m_scratch;
    std::thread m_thread;
};

} // namespace talvorn

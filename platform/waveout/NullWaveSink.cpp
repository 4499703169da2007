/*
 * Plays nothing but takes as long as a device would: Play sleeps until the frames would have ended
 * and then counts them as played.
 */
#include "platform/waveout/WaveSink.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace talvorn {
namespace {

class CNullWaveSink final : public IWaveSink {
public:
    CNullWaveSink(const WaveFormat& format, double speed)
        : m_framesPerSecond(format.sampleRate * (speed > 0 ? speed : 1.0))
    { }

    void Play(const int16_t*, size_t frames) override
    {
        const auto now = Clock::now();
        // After a pause or an underrun the schedule starts again from now.
        if (m_next < now) m_next = now;
        const std::chrono::duration<double> length(frames / m_framesPerSecond);
        // Added to the previous end rather than to the present time, so late wake-ups do not add
        // up.
        m_next += std::chrono::duration_cast<Clock::duration>(length);
        std::this_thread::sleep_until(m_next);
        m_played += frames;
    }

    uint64_t FramesPlayed() override { return m_played; }
    void Pause(bool) override { }
    void Drop() override { }

private:
    using Clock = std::chrono::steady_clock;
    const double m_framesPerSecond;
    Clock::time_point m_next{};
    std::atomic<uint64_t> m_played{0};
};

} // namespace

std::unique_ptr<IWaveSink> OpenNullSink(const WaveFormat& format, double speed)
{
    return std::make_unique<CNullWaveSink>(format, speed);
}

} // namespace talvorn

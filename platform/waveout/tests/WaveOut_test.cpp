/*
 * Exercises CWaveOut through its null device, so order, pausing, resetting and backend choice are
 * tested without a sound card. Each test hands the device a callback that records completions in a
 * mutex-guarded Completions; the two playback tests then write buffers and either wait for a count
 * or read it after Reset. Completions must be declared before the device, because the callback
 * keeps a pointer to it until the device has closed.
 */
#include "platform/waveout/WaveOut.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using namespace talvorn;

namespace {

constexpr auto kTimeOut = std::chrono::seconds(10);
const WaveFormat kMono{1, 8000};

CWaveOut::Options NullDevice(double speed)
{
    CWaveOut::Options options;
    options.m_backend = CWaveOut::Backend::null;
    options.m_speed = speed;
    return options;
}

struct Completions {
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<WaveBuffer*, uint64_t>> m_done; // buffer, frames played then
    CWaveOut* m_device = nullptr;

    CWaveOut::Completion Callback()
    {
        return [this](WaveBuffer& buffer) {
            std::lock_guard lock(m_mutex);
            m_done.emplace_back(&buffer, m_device ? m_device->FramesPlayed() : 0);
            m_changed.notify_all();
        };
    }
    // Completions that came before the call count too, so none is missed; false means the time-out
    // passed first.
    bool WaitFor(size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kTimeOut, [&] { return m_done.size() >= count; });
    }
    size_t Count()
    {
        std::lock_guard lock(m_mutex);
        return m_done.size();
    }
};

// At 8000 mono 16-bit frames a second, 0.25 s is 4000 bytes or 2000 frames.
WaveBuffer Seconds(double seconds)
{
    WaveBuffer buffer;
    buffer.m_length = static_cast<size_t>(seconds * kMono.AverageBytesPerSecond());
    buffer.m_data.assign(buffer.m_length, 1);
    return buffer;
}

TEST(WaveOut, NullDeviceCompletesBuffersInOrderOnceItsClockHasPlayedThem)
{
    Completions completions;
    auto device = CWaveOut::Open(kMono, completions.Callback(), NullDevice(8));
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->IsNullDevice());
    completions.m_device = device.get();
    WaveBuffer first = Seconds(0.25), second = Seconds(0.25);
    device->Write(first);
    device->Write(second);
    ASSERT_TRUE(completions.WaitFor(2));
    EXPECT_EQ(completions.m_done[0].first, &first);
    EXPECT_EQ(completions.m_done[1].first, &second);
    // The second buffer ends 2000 frames after the first, hence 4000 on the same clock.
    EXPECT_GE(completions.m_done[0].second, 2000u);
    EXPECT_GE(completions.m_done[1].second, 4000u);
}

TEST(WaveOut, PauseHoldsTheClockAndResetCompletesEveryBufferBeforeItReturns)
{
    Completions completions;
    auto device = CWaveOut::Open(kMono, completions.Callback(), NullDevice(1));
    ASSERT_TRUE(device);
    WaveBuffer buffers[3] = {Seconds(1), Seconds(1), Seconds(1)};
    device->Write(buffers[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    device->Pause();
    for (int i = 1; i < 3; ++i)
        device->Write(buffers[i]);
    // Leaves time for the pause to take hold before the clock is read; the one-second buffer is
    // still far from its end.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const uint64_t held = device->FramesPlayed();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(device->FramesPlayed(), held);
    EXPECT_EQ(completions.Count(), 0u);

    device->Reset();
    EXPECT_EQ(completions.Count(), 3u);
}

TEST(WaveOut, EnvironmentAsksForTheNullDevice)
{
    setenv("TALVORN_AUDIO", "null", 1);
    Completions completions;
    auto device = CWaveOut::Open(kMono, completions.Callback());
    // Cleared straight after Open, so that later tests don't inherit the setting.
    unsetenv("TALVORN_AUDIO");
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->IsNullDevice());
    EXPECT_FALSE(CWaveOut::Open(WaveFormat{0, 8000}, completions.Callback()));
}

} // namespace

/*
 * Plays queued buffers through a sink on a writer thread of its own and reports each one when it
 * has been heard. Write only queues; Run takes chunks from the front buffer, scales them and plays
 * them, and moves a finished buffer to the in-flight list until the sink's frame count passes its
 * end. One mutex guards the queues, flags and counters, and is released around sink calls and
 * completions. Completions therefore run on the writer thread.
 */
#include "platform/waveout/WaveOut.h"

#include "platform/waveout/WaveSink.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace talvorn {
namespace {

// The writer thread hands the sink 10 ms at a time, so pause and reset take
// effect within that.
constexpr uint32_t kChunksPerSecond = 100;
// How often heard buffers are looked for while nothing is being written.
constexpr auto kIdlePoll = std::chrono::milliseconds(2);

double SpeedFromEnvironment()
{
    const char* text = std::getenv("TALVORN_AUDIO_SPEED");
    if (!text) return 1.0;
    char* end = nullptr;
    const double speed = std::strtod(text, &end);
    // Text without a leading number, or a value outside 0 to 1000, means normal speed.
    return end != text && speed > 0 && speed <= 1000 ? speed : 1.0;
}

bool NullAsked()
{
    const char* text = std::getenv("TALVORN_AUDIO");
    return text && std::string_view(text) == "null";
}

} // namespace

std::unique_ptr<CWaveOut> CWaveOut::Open(const WaveFormat& format, Completion completion, const Options& options)
{
    // A zero channel count would give a zero block size, by which Write divides.
    if (format.channels == 0 || format.sampleRate == 0) return nullptr;
    std::unique_ptr<IWaveSink> sink;
    const bool wantAlsa =
        options.m_backend == Backend::alsa || (options.m_backend == Backend::automatic && !NullAsked());
    if (wantAlsa) sink = OpenAlsaSink(format, options.m_alsaDevice.c_str());
    // Only an explicit request for ALSA can fail here; the automatic choice goes on to the null
    // device.
    if (!sink && options.m_backend == Backend::alsa) return nullptr;
    const bool nullDevice = !sink;
    if (nullDevice) sink = OpenNullSink(format, options.m_speed > 0 ? options.m_speed : SpeedFromEnvironment());
    return std::unique_ptr<CWaveOut>(new CWaveOut(format, std::move(completion), std::move(sink), nullDevice));
}

// A chunk is a whole number of frames: 44100 / 100 = 441 frames of 4 bytes make 1764 bytes in
// stereo. The maximum keeps at least one frame for rates below 100. The thread starts in the body,
// when the members it uses exist.
CWaveOut::CWaveOut(const WaveFormat& format, Completion completion, std::unique_ptr<IWaveSink> sink, bool nullDevice)
    : m_format(format), m_completion(std::move(completion)), m_sink(std::move(sink)), m_nullDevice(nullDevice),
      m_chunkBytes(std::max<size_t>(1, format.sampleRate / kChunksPerSecond) * format.BlockAlign())
{
    m_thread = std::thread([this] { Run(); });
}

CWaveOut::~CWaveOut()
{
    // Hands back the outstanding buffers first, which needs the writer thread still running.
    Reset();
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void CWaveOut::Write(WaveBuffer& buffer)
{
    {
        std::lock_guard lock(m_mutex);
        // Cuts off a partial frame: 10 bytes of stereo become 8. The queue keeps the buffer's
        // address, so the buffer must stay in place until its completion.
        buffer.m_length -= buffer.m_length % m_format.BlockAlign();
        buffer.m_length = std::min(buffer.m_length, buffer.m_data.size());
        m_queue.push_back(&buffer);
    }
    m_wake.notify_all();
}

void CWaveOut::Pause()
{
    std::lock_guard lock(m_mutex);
    m_paused = true;
}

void CWaveOut::Restart()
{
    {
        std::lock_guard lock(m_mutex);
        m_paused = false;
    }
    m_wake.notify_all();
}

void CWaveOut::Reset()
{
    std::unique_lock lock(m_mutex);
    // Each call waits for its own number, so a reset already under way does not satisfy a later
    // one. The writer thread does the work, so calling this from a completion would wait for
    // itself.
    const uint64_t ticket = ++m_resetsAsked;
    m_wake.notify_all();
    m_resetDone.wait(lock, [&] { return m_resetsDone >= ticket; });
}

void CWaveOut::SetVolume(uint32_t volume)
{
    std::lock_guard lock(m_mutex);
    m_volume = volume;
}

uint32_t CWaveOut::GetVolume() const
{
    std::lock_guard lock(m_mutex);
    return m_volume;
}

uint64_t CWaveOut::FramesPlayed() const
{
    std::lock_guard lock(m_mutex);
    return m_framesPlayed;
}

void CWaveOut::ApplyGain(const uint8_t* source, size_t bytes, uint32_t volume)
{
    const size_t samples = bytes / 2;
    m_scratch.resize(samples);
    // The low half of the volume is the left gain, the high half the right. Gain 65535 leaves a
    // sample as it is, and 32768 turns 10000 into 5000. The largest product, 32768 * 65535, still
    // fits in 32 bits.
    const int32_t gains[2] = {static_cast<int32_t>(volume & 0xFFFF), static_cast<int32_t>(volume >> 16)};
    for (size_t i = 0; i < samples; ++i) {
        int16_t sample;
        std::memcpy(&sample, source + 2 * i, 2);
        // Mono takes the left gain; further channels of a wider format the right.
        const size_t channel = i % m_format.channels;
        const int32_t gain = gains[channel == 0 ? 0 : 1];
        m_scratch[i] = static_cast<int16_t>(sample * gain / 65535);
    }
}

// Completes the buffers the sink has played to their end; called with the
// lock held, drops it around the callbacks.
void CWaveOut::CompleteHeard(std::unique_lock<std::mutex>& lock)
{
    lock.unlock();
    const uint64_t played = m_sink->FramesPlayed();
    lock.lock();
    m_framesPlayed = played;
    while (!m_inFlight.empty() && m_inFlight.front().m_endFrame <= played) {
        WaveBuffer* buffer = m_inFlight.front().m_buffer;
        // Removed before the lock is dropped, so the buffer belongs to no list when its owner gets
        // it back.
        m_inFlight.pop_front();
        lock.unlock();
        m_completion(*buffer);
        lock.lock();
    }
}

void CWaveOut::Run()
{
    std::unique_lock lock(m_mutex);
    bool sinkPaused = false;
    for (;;) {
        // Looked at before closing and pausing, so a reset is also answered while paused.
        if (m_resetsDone < m_resetsAsked) {
            std::vector<WaveBuffer*> dropped;
            for (const InFlight& item : m_inFlight)
                dropped.push_back(item.m_buffer);
            dropped.insert(dropped.end(), m_queue.begin(), m_queue.end());
            m_inFlight.clear();
            m_queue.clear();
            m_offset = 0;
            // Resets asked for during the callbacks are not covered by this number and get another
            // pass.
            const uint64_t asked = m_resetsAsked;
            lock.unlock();
            m_sink->Drop();
            const uint64_t played = m_sink->FramesPlayed();
            for (WaveBuffer* buffer : dropped)
                m_completion(*buffer);
            lock.lock();
            // Restarts the count from the sink's own, so that later end frames compare with what
            // it reports.
            m_framesWritten = played;
            m_framesPlayed = played;
            m_resetsDone = asked;
            m_resetDone.notify_all();
            continue;
        }
        if (m_closing) break;
        if (m_paused != sinkPaused) {
            sinkPaused = m_paused;
            lock.unlock();
            m_sink->Pause(sinkPaused);
            lock.lock();
            continue;
        }
        if (m_paused || m_queue.empty()) {
            // Without buffers in flight, or while paused, nothing will be heard, so there is no
            // need to poll.
            if (m_inFlight.empty() || m_paused) {
                m_wake.wait(lock);
            } else {
                m_wake.wait_for(lock, kIdlePoll);
                CompleteHeard(lock);
            }
            continue;
        }

        WaveBuffer* buffer = m_queue.front();
        const size_t bytes = std::min(m_chunkBytes, buffer->m_length - m_offset);
        ApplyGain(buffer->m_data.data() + m_offset, bytes, m_volume);
        m_offset += bytes;
        const size_t frames = bytes / m_format.BlockAlign();
        m_framesWritten += frames;
        if (m_offset >= buffer->m_length) {
            m_queue.pop_front();
            m_offset = 0;
            // An empty buffer comes here too, with the end frame of the one before it, and so
            // completes in its turn.
            m_inFlight.push_back({buffer, m_framesWritten});
        }
        lock.unlock();
        if (frames > 0) m_sink->Play(m_scratch.data(), frames);
        lock.lock();
        CompleteHeard(lock);
    }
}

} // namespace talvorn

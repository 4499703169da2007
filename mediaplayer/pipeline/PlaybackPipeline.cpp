/*
 * Plays an opened input with two threads joined by packet queues: the read loop sorts packets into
 * audio and script, the decode loop turns audio into wave buffers and writes them to the device.
 * The device paces everything: its done callback frees a buffer, which lets the decode loop go on
 * and so drain the audio queue the read loop fills. The time of the last popped audio packet links
 * the parts, as script commands fire against it and the position is derived from it. Stopping and
 * seeking share one order: signal the threads, reset the device, join, then flush the queues.
 */
#include "mediaplayer/pipeline/PlaybackPipeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace talvorn::media {
namespace {

constexpr int kMaxFreeBuffers = 2;

void NameThread(const char* name) { pthread_setname_np(pthread_self(), name); }

// The decode thread runs above normal priority where the process may raise
// it; elsewhere it stays as it is.
void RaisePriority() { setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -10); }

} // namespace

CPlaybackPipeline::CPlaybackPipeline(IPlaybackListener& listener, CWaveOut::Options device)
    : m_listener(listener), m_deviceOptions(std::move(device))
{
    m_audioQueue.Init(kAudioQueueCapacity);
    // Without a packet limit this Push never waits. A read thread blocked here could not deliver
    // the audio that moves the time forward and so drains the scripts.
    m_scriptQueue.Init(CPacketQueue::kUnbounded);
}

CPlaybackPipeline::~CPlaybackPipeline() { StopPlayback(); }

MediaError CPlaybackPipeline::OpenMedia(const std::wstring& path)
{
    const MediaError error = m_input.Open(path);
    m_duration = error ? 0 : m_input.DurationMilliseconds();
    return error;
}

MediaError CPlaybackPipeline::OpenMemory(std::span<const uint8_t> bytes)
{
    const MediaError error = m_input.OpenMemory(bytes);
    m_duration = error ? 0 : m_input.DurationMilliseconds();
    return error;
}

void CPlaybackPipeline::CloseInput()
{
    m_input.Close();
    m_duration = 0;
}

bool CPlaybackPipeline::StartPlayback()
{
    if (!OpenDevice()) return false;
    StartThreads();
    return true;
}

bool CPlaybackPipeline::OpenDevice()
{
    if (!m_input.IsOpen()) return false;
    const WaveFormat format = m_input.OutputFormat();
    m_lastPacketTime = 0;
    // The lowest value means no floor: a playback from the start drops nothing.
    m_seekFloor = INT64_MIN;
    m_device = CWaveOut::Open(
        format, [this](WaveBuffer&) { OnBufferDone(); }, m_deviceOptions);
    if (!m_device) return false;
    // Rounded down to whole sample blocks, so no frame is split between buffers: 88200 bytes per
    // second with 4-byte blocks gives 22050, then 22048.
    const size_t quarter = format.AverageBytesPerSecond() / 4;
    m_bufferSize = quarter - quarter % format.BlockAlign();
    for (WaveBuffer& buffer : m_buffers) {
        buffer.m_data.assign(m_bufferSize, 0);
        buffer.m_length = m_bufferSize;
    }
    m_current = 0;
    m_device->SetVolume(m_volume);
    return true;
}

void CPlaybackPipeline::StartThreads()
{
    m_stop = false;
    m_audioQueue.Reset();
    m_scriptQueue.Reset();
    {
        // The device holds no buffer now (it is new or was reset).
        std::lock_guard lock(m_bufferMutex);
        // One, though there are two buffers: the decode loop writes first and acquires afterwards.
        // It takes this one to fill the second buffer, then waits until the device is done with
        // the first.
        m_freeBuffers = 1;
        m_outstanding = 0;
    }
    m_decodeThread = std::thread([this] { DecodeLoop(); });
    m_readThread = std::thread([this] { ReadLoop(); });
}

void CPlaybackPipeline::StopThreads()
{
    m_stop = true;
    m_audioQueue.Abort();
    m_scriptQueue.Abort();
    {
        // The empty locked section closes a gap: a waiter that tested m_stop just before it was
        // set is truly waiting once the lock is obtained, so the notification below reaches it.
        std::lock_guard lock(m_bufferMutex);
    }
    m_bufferDone.notify_all();
}

void CPlaybackPipeline::ResetDevice()
{
    if (m_device) m_device->Reset();
}

void CPlaybackPipeline::JoinThreads()
{
    if (m_decodeThread.joinable()) m_decodeThread.join();
    if (m_readThread.joinable()) m_readThread.join();
}

// Call only after JoinThreads: with the abort flag lifted, a thread still running could block in a
// queue again and never end.
void CPlaybackPipeline::FlushQueues()
{
    m_audioQueue.Reset();
    m_audioQueue.Clear();
    m_scriptQueue.Reset();
    m_scriptQueue.Clear();
}

void CPlaybackPipeline::CloseDevice()
{
    // The device goes first, since the buffers written to it are the ones freed below.
    m_device.reset();
    for (WaveBuffer& buffer : m_buffers) {
        buffer.m_data.clear();
        buffer.m_data.shrink_to_fit();
    }
}

void CPlaybackPipeline::StopPlayback()
{
    StopThreads();
    ResetDevice();
    JoinThreads();
    FlushQueues();
    CloseDevice();
    CloseInput();
}

void CPlaybackPipeline::PauseDevice()
{
    if (m_device) m_device->Pause();
}

void CPlaybackPipeline::RestartDevice()
{
    if (m_device) m_device->Restart();
}

void CPlaybackPipeline::SetVolume(uint32_t volume)
{
    m_volume = volume;
    if (m_device) m_device->SetVolume(volume);
}

double CPlaybackPipeline::ClampPosition(double seconds) const
{
    // Written as a negation so that NaN also becomes 0. A duration of 0 sets no upper limit.
    if (!(seconds > 0)) return 0;
    const double duration = Duration();
    return duration > 0 ? std::min(seconds, duration) : seconds;
}

double CPlaybackPipeline::Seek(double seconds, bool resume)
{
    StopThreads();
    ResetDevice();
    JoinThreads();
    FlushQueues();
    // Read after the join, when the decode thread can no longer move the time.
    const double old = CurrentPosition();
    // Positions count from the start of the media, packet times need not: 2.5 s with a start of
    // 500 ms gives 3000 ms.
    const int64_t target = std::llround(ClampPosition(seconds) * 1000.0) + m_input.StartMilliseconds();
    m_lastPacketTime = target;
    m_seekFloor = target;
    m_input.Seek(target);
    if (resume && m_device) StartThreads();
    return old;
}

double CPlaybackPipeline::Duration() const { return m_input.IsOpen() ? static_cast<double>(m_duration) * 0.001 : 0.0; }

double CPlaybackPipeline::CurrentPosition() const
{
    const int64_t start = m_input.IsOpen() ? m_input.StartMilliseconds() : 0;
    return static_cast<double>(m_lastPacketTime - start) * 0.001;
}

// Either Push may throw AbortException, so call this only inside the try block of ReadLoop.
void CPlaybackPipeline::PushEndMarkers()
{
    m_audioQueue.Push({});
    m_scriptQueue.Push({});
}

void CPlaybackPipeline::ReadLoop()
{
    NameThread("Read Loop");
    try {
        while (!m_stop) {
            PacketPtr packet(av_packet_alloc());
            // A read failure is treated like the end of the file: what is queued still plays out.
            if (!packet || m_input.ReadPacket(*packet) < 0) {
                PushEndMarkers();
                return;
            }
            const bool audio = m_input.IsAudio(*packet);
            if (!audio && !m_input.IsScript(*packet)) continue;
            // A queued packet outlives the next read, so it must own its data.
            if (av_packet_make_refcounted(packet.get()) < 0) {
                PushEndMarkers();
                return;
            }
            const int64_t time = m_input.PacketMilliseconds(*packet);
            // Read again after a seek: what lies before the target is dropped.
            const int64_t floor = m_seekFloor;
            // With a floor of 3000, audio from 2980 to 3020 is kept because it covers the target,
            // while a script command at 2999 is dropped and one at 3000 kept.
            if (floor != INT64_MIN && (audio ? m_input.PacketEndMilliseconds(*packet) <= floor : time < floor))
                continue;
            if (audio) {
                m_audioQueue.Push({std::move(packet), time});
            } else if (m_scriptQueue.Bytes() + static_cast<size_t>(packet->size) > kScriptQueueByteLimit) {
                std::fputs("Lesson script queue full: reading stops here\n", stderr);
                PushEndMarkers();
                return;
            } else {
                m_scriptQueue.Push({std::move(packet), time});
            }
        }
    } catch (const AbortException&) {
        // Stopped while waiting for room: the pending packet is freed.
    }
}

size_t CPlaybackPipeline::CopyLeftOver(uint8_t* out, size_t size)
{
    const size_t count = std::min(size, m_pcm.size() - m_pcmRead);
    if (count > 0) std::memcpy(out, m_pcm.data() + m_pcmRead, count);
    m_pcmRead += count;
    return count;
}

// Decoded bytes that do not fit stay in m_pcm for the next call: with 22048 to fill and 8192 per
// packet, the third packet gives 5664 and leaves 2528.
size_t CPlaybackPipeline::Fill(uint8_t* out, size_t size, bool& end)
{
    size_t copied = CopyLeftOver(out, size);
    try {
        while (copied < size) {
            PacketHolder holder = m_audioQueue.Pop();
            if (holder.IsEnd()) {
                end = true;
                return copied;
            }
            m_lastPacketTime = holder.m_milliseconds;
            m_pcmRead = 0;
            if (!m_input.Decode(*holder.m_packet, m_pcm)) {
                // A rejected packet ends this buffer early; the rest is silence.
                m_pcm.clear();
                return copied;
            }
            copied += CopyLeftOver(out + copied, size - copied);
        }
    } catch (const AbortException&) { }
    // An abort comes here with m_stop already set, so DecodeLoop discards the partial buffer.
    return copied;
}

void CPlaybackPipeline::FireDueCommands()
{
    PacketHolder holder;
    // PopDue leaves the end marker in the queue, so the packet dereferenced here is not null.
    while (m_scriptQueue.PopDue(m_lastPacketTime, holder)) {
        const AVPacket& packet = *holder.m_packet;
        if (auto command = ParseScriptPayload({packet.data, static_cast<size_t>(std::max(packet.size, 0))}))
            m_listener.OnScriptCommand(*command);
        holder = {};
    }
}

void CPlaybackPipeline::OnBufferDone()
{
    {
        std::lock_guard lock(m_bufferMutex);
        m_freeBuffers = std::min(m_freeBuffers + 1, kMaxFreeBuffers);
        if (m_outstanding > 0) --m_outstanding;
    }
    m_bufferDone.notify_all();
}

bool CPlaybackPipeline::AcquireBuffer()
{
    std::unique_lock lock(m_bufferMutex);
    m_bufferDone.wait(lock, [&] { return m_stop || m_freeBuffers > 0; });
    if (m_stop) return false;
    --m_freeBuffers;
    return true;
}

bool CPlaybackPipeline::WaitAllHeard()
{
    std::unique_lock lock(m_bufferMutex);
    m_bufferDone.wait(lock, [&] { return m_stop || m_outstanding == 0; });
    return !m_stop;
}

void CPlaybackPipeline::DecodeLoop()
{
    NameThread("Decode Loop");
    RaisePriority();
    m_pcm.clear();
    m_pcmRead = 0;
    bool end = false;
    while (!m_stop) {
        WaveBuffer& buffer = m_buffers[m_current];
        m_current ^= 1;
        const size_t filled = Fill(buffer.m_data.data(), m_bufferSize, end);
        if (m_stop) return;
        // The whole buffer is sent, so older sound in its tail must be cleared.
        std::fill(buffer.m_data.begin() + static_cast<std::ptrdiff_t>(filled), buffer.m_data.end(), uint8_t{0});
        buffer.m_length = m_bufferSize;
        FireDueCommands();
        {
            std::lock_guard lock(m_bufferMutex);
            // Counted before Write: if the done callback came first, it would find 0, skip its
            // decrement, and WaitAllHeard would wait forever.
            ++m_outstanding;
        }
        m_device->Write(buffer);
        if (!AcquireBuffer() || end) break;
    }
    // The end is reported once the device has played the last buffer too.
    if (end && WaitAllHeard()) m_listener.OnEndOfPlayback();
}

} // namespace talvorn::media

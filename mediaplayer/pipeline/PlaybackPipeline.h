#pragma once
// The playback pipeline of the media player: a read thread moves the packets
// of an opened lesson into the audio queue (at most 8) and the script queue
// (bounded in bytes); a decode thread decodes the audio into two alternating
// quarter-second wave buffers, at most two of them queued on the wave device,
// and hands each script command to the listener once the decoded audio has
// reached its time. Times are milliseconds.
//
// The client thread drives it: OpenMedia, StartPlayback, then the steps of
// stopping and seeking. Only the listener's calls come from the decode thread.

#include "mediaplayer/pipeline/MediaInput.h"
#include "mediaplayer/pipeline/PacketQueue.h"
#include "mediaplayer/pipeline/ScriptPayload.h"
#include "platform/waveout/WaveOut.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace talvorn::media {

class IPlaybackListener {
public:
    // On the decode thread, in file order.
    virtual void OnScriptCommand(const ScriptCommand& command) = 0;
    // On the decode thread, once the device has played the last buffer of
    // the file; not after a stop.
    virtual void OnEndOfPlayback() = 0;

protected:
    ~IPlaybackListener() = default;
};

class CPlaybackPipeline {
public:
    static constexpr size_t kAudioQueueCapacity = 8;
    static constexpr size_t kScriptQueueByteLimit = 16u << 20;

    explicit CPlaybackPipeline(IPlaybackListener& listener, CWaveOut::Options device = {});
    ~CPlaybackPipeline();
    CPlaybackPipeline(const CPlaybackPipeline&) = delete;
    CPlaybackPipeline& operator=(const CPlaybackPipeline&) = delete;

    MediaError OpenMedia(const std::wstring& path);
    // Plays a lesson held in memory; the bytes must outlive the input.
    MediaError OpenMemory(std::span<const uint8_t> bytes);
    void CloseInput();
    bool IsOpen() const { return m_input.IsOpen(); }

    // Opens the wave device with the stored volume and starts the threads;
    // false when no device could be opened.
    bool StartPlayback();
    // The first half of StartPlayback.
    bool OpenDevice();
    void StartThreads();
    void StopThreads();
    void ResetDevice();
    void JoinThreads();
    void FlushQueues();
    void CloseDevice();
    // StopThreads, ResetDevice, JoinThreads, FlushQueues, CloseDevice, CloseInput.
    void StopPlayback();
    bool ThreadsRunning() const { return m_decodeThread.joinable() || m_readThread.joinable(); }
    bool DeviceOpen() const { return m_device != nullptr; }

    void PauseDevice();
    void RestartDevice();

    // Ends the threads and moves to `seconds`, clamped to [0, Duration];
    // starts the threads again when `resume`. Returns the position before.
    double Seek(double seconds, bool resume);
    // The clamped target of the last Seek.
    double ClampPosition(double seconds) const;

    double Duration() const;
    double CurrentPosition() const;

    // The device gain (left in the low word, right in the high word).
    void SetVolume(uint32_t volume);
    uint32_t Volume() const { return m_volume; }

    // Frames the device has played since it was opened: its clock.
    uint64_t FramesPlayed() const { return m_device ? m_device->FramesPlayed() : 0; }
    WaveFormat Format() const { return m_input.OutputFormat(); }
    size_t BufferSize() const { return m_bufferSize; }
    bool IsNullDevice() const { return m_device && m_device->IsNullDevice(); }
    size_t QueuedAudioPackets() const { return m_audioQueue.Count(); }
    size_t QueuedScriptBytes() const { return m_scriptQueue.Bytes(); }

private:
    void ReadLoop();
    void DecodeLoop();
    size_t Fill(uint8_t* out, size_t size, bool& end);
    size_t CopyLeftOver(uint8_t* out, size_t size);
    void FireDueCommands();
    void PushEndMarkers();
    void OnBufferDone();
    bool AcquireBuffer();
    bool WaitAllHeard();

    IPlaybackListener& m_listener;
    const CWaveOut::Options m_deviceOptions;
    CMediaInput m_input;
    CPacketQueue m_audioQueue;
    CPacketQueue m_scriptQueue;
    std::unique_ptr<CWaveOut> m_device;
    std::array<WaveBuffer, 2> m_buffers;
    size_t m_bufferSize = 0;
    unsigned m_current = 0;
    std::vector<uint8_t> m_pcm;
    size_t m_pcmRead = 0;
    std::atomic<int64_t> m_lastPacketTime{0};
    // After a seek the read thread drops what ends before this time.
    std::atomic<int64_t> m_seekFloor{INT64_MIN};
    std::atomic<bool> m_stop{false};
    std::atomic<uint32_t> m_volume{0xFFFFFFFF};
    int64_t m_duration = 0;

    // The buffer semaphore (count 0..2) and the buffers on the device.
    std::mutex m_bufferMutex;
    std::condition_variable m_bufferDone;
    int m_freeBuffers = 1;
    int m_outstanding = 0;

    std::thread m_decodeThread;
    std::thread m_readThread;
};

} // namespace talvorn::media

#pragma once
// An opened lesson file: FFmpeg's demuxer limited to regular files (or bytes
// in memory), to a budget of reads per step (see CMediaSource) and to audio
// containers, its first audio stream with a decoder whose frames leave
// through the resampler as interleaved 16-bit PCM, and its first data stream
// (the script commands), if any. Times are milliseconds, converted from each
// stream's own time base.

#include "mediaplayer/pipeline/AvHandles.h"
#include "mediaplayer/pipeline/MediaError.h"
#include "mediaplayer/pipeline/MediaSource.h"
#include "platform/waveout/WaveFormat.h"

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

namespace talvorn::media {

class CMediaInput {
public:
    CMediaInput();
    ~CMediaInput();
    CMediaInput(const CMediaInput&) = delete;
    CMediaInput& operator=(const CMediaInput&) = delete;

    // On failure nothing stays open.
    MediaError Open(const std::wstring& path);
    // Reads the file from memory; the bytes must outlive the input.
    MediaError OpenMemory(std::span<const uint8_t> bytes);
    void Close();
    bool IsOpen() const { return m_format != nullptr; }
    bool HasScript() const { return m_script != nullptr; }

    // The PCM format Decode produces.
    WaveFormat OutputFormat() const { return m_output; }

    // av_read_frame: 0 or a negative FFmpeg error (end of file included);
    // AVERROR_INVALIDDATA once the step's read budget is spent.
    int ReadPacket(AVPacket& packet);
    bool IsAudio(const AVPacket& packet) const { return m_audio && packet.stream_index == m_audio->index; }
    bool IsScript(const AVPacket& packet) const { return m_script && packet.stream_index == m_script->index; }
    // The packet's presentation time (else its decoding time, else 0) in ms.
    int64_t PacketMilliseconds(const AVPacket& packet) const;

    // Decodes one audio packet into `pcm` (replaced). False when the decoder
    // rejects the packet; `pcm` then holds what was decoded before the fault.
    bool Decode(const AVPacket& packet, std::vector<uint8_t>& pcm);

    // The audio stream's duration, else the container's; 0 when unknown.
    int64_t DurationMilliseconds() const;
    // The audio stream's start time; 0 when unknown.
    int64_t StartMilliseconds() const;
    // The time the packet ends (its start when its length is unknown).
    int64_t PacketEndMilliseconds(const AVPacket& packet) const;

    // Seeks the script stream, then the audio stream, to the last place at or
    // before `ms`; packets before `ms` may follow. Renews the read budget.
    bool Seek(int64_t ms);

private:
    // Probes the container and opens the demuxer; `url` empty for memory.
    MediaError OpenSource(const std::string& url);
    MediaError Finish(AVFormatContext* format, int openResult);
    void RecoverWmaParameters();
    int64_t ToStreamUnits(const AVStream& stream, int64_t ms) const;
    bool Resample(const AVFrame& frame, std::vector<uint8_t>& pcm);

    CMediaSource m_source;
    IoContextPtr m_io;
    AVFormatContext* m_format = nullptr;
    AVStream* m_audio = nullptr;
    AVStream* m_script = nullptr;
    // Packets read ahead while opening, handed out first by ReadPacket.
    std::deque<PacketPtr> m_readAhead;
    CodecContextPtr m_codec;
    ResamplerPtr m_resampler;
    FramePtr m_frame;
    WaveFormat m_output;
    // The input layout the resampler was made for.
    int m_resamplerFormat = -1;
    int m_resamplerRate = 0;
    AVChannelLayout m_resamplerLayout{};
};

} // namespace talvorn::media

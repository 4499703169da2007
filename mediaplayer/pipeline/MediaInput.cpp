/*
 * Opens an audio container, hands out its packets and turns audio packets into 16-bit PCM. Open
 * and OpenMemory set up m_source and go on to OpenSource, which finds the container and opens the
 * demuxer, and Finish, which picks the streams and starts the decoder. A caller then loops over
 * ReadPacket and gives audio packets to Decode, which sends the decoded frames through Resample.
 * m_audio and m_script point into m_format, so they are valid only until Close.
 */
#include "mediaplayer/pipeline/MediaInput.h"

#include "platform/Utf8.h"

#include <algorithm>

extern "C" {
#include <libavutil/opt.h>
}

namespace talvorn::media {
namespace {

// Only local files, and only containers that carry audio: playlists and
// similar formats could otherwise make a lesson open other files or URLs.
constexpr const char* kProtocols = "file";
constexpr const char* kContainers = "nut,asf,wav,w64,mp3,ogg,flac,matroska,webm,mov,aac,aiff,au,caf";
constexpr AVRational kMilliseconds{1, 1000};
// The most PCM one packet may yield: ten seconds of stereo at 192 kHz.
constexpr int kMaxFramesPerPacket = 192000 * 10;

// The demuxer reads through a one-byte buffer (see CMediaSource); probing
// reads through a buffer of its own.
constexpr int kDemuxerBufferSize = 1;
constexpr int kProbeBufferSize = 4096;

bool UsableTimeBase(AVRational base) { return base.num > 0 && base.den > 0; }

AVDictionary* OpenOptions()
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", kProtocols, 0);
    av_dict_set(&options, "format_whitelist", kContainers, 0);
    return options;
}

} // namespace

CMediaInput::CMediaInput() = default;

CMediaInput::~CMediaInput() { Close(); }

MediaError CMediaInput::Open(const std::wstring& path)
{
    Close();
    InitialiseDecodingLibrary();
    if (const int result = m_source.OpenFile(path); result < 0)
        return ErrorFromResult(result == AVERROR(ENOMEM) ? result : 1);
    // The "file:" prefix keeps a name with a colon from naming a protocol.
    return OpenSource("file:" + WideToUtf8(path));
}

MediaError CMediaInput::OpenMemory(std::span<const uint8_t> bytes)
{
    Close();
    InitialiseDecodingLibrary();
    m_source.OpenMemory(bytes);
    return OpenSource({});
}

MediaError CMediaInput::OpenSource(const std::string& url)
{
    const char* name = url.empty() ? nullptr : url.c_str();
    // The container is found through a context of its own, which keeps the
    // bytes it probed; the demuxer's context then starts with an empty one.
    const AVInputFormat* container = nullptr;
    {
        IoContextPtr probe = m_source.MakeContext(kProbeBufferSize);
        if (!probe) {
            Close();
            return ErrorFromResult(AVERROR(ENOMEM));
        }
        if (av_probe_input_buffer2(probe.get(), &container, name, nullptr, 0, 0) < 0 || !container) {
            Close();
            return ErrorFromResult(1);
        }
    }
    // MakeContext moves the source back to its first byte, so the demuxer starts at the beginning
    // although probing has read on. The read budget is not renewed here: probing and opening share
    // one.
    m_io = m_source.MakeContext(kDemuxerBufferSize);
    AVFormatContext* format = m_io ? avformat_alloc_context() : nullptr;
    if (!format) {
        Close();
        return ErrorFromResult(AVERROR(ENOMEM));
    }
    format->pb = m_io.get();
    // The flag tells FFmpeg that pb belongs to the caller; avformat_close_input then leaves it
    // alone and m_io frees it once.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = OpenOptions();
    const int result = avformat_open_input(&format, name, container, &options);
    av_dict_free(&options);
    return Finish(format, result);
}

MediaError CMediaInput::Finish(AVFormatContext* format, int openResult)
{
    if (openResult < 0 || !format) {
        Close();
        return ErrorFromResult(1);
    }
    m_format = format;
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        AVStream* stream = m_format->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        // The first stream of each kind wins. With the streams video, audio, audio, data, m_audio
        // is stream 1 and m_script stream 3, while 0 and 2 are marked to be dropped.
        if (type == AVMEDIA_TYPE_AUDIO && !m_audio)
            m_audio = stream;
        else if (type == AVMEDIA_TYPE_DATA && !m_script)
            m_script = stream;
        else
            stream->discard = AVDISCARD_ALL;
    }
    if (!m_audio) {
        Close();
        return NoAudioError();
    }
    // Must come before avcodec_parameters_to_context, which copies block_align and bit_rate into
    // the decoder's context.
    RecoverWmaParameters();
    const AVCodec* decoder = avcodec_find_decoder(m_audio->codecpar->codec_id);
    if (!decoder) {
        Close();
        return ErrorFromResult(-42);
    }
    m_codec.reset(avcodec_alloc_context3(decoder));
    m_frame.reset(av_frame_alloc());
    if (!m_codec || !m_frame) {
        Close();
        return ErrorFromResult(AVERROR(ENOMEM));
    }
    int result = avcodec_parameters_to_context(m_codec.get(), m_audio->codecpar);
    if (result >= 0) {
        m_codec->pkt_timebase = m_audio->time_base;
        result = avcodec_open2(m_codec.get(), decoder, nullptr);
    }
    if (result < 0) {
        Close();
        return ErrorFromResult(result);
    }
    const int channels = m_codec->ch_layout.nb_channels;
    const int rate = m_codec->sample_rate;
    if (channels <= 0 || rate <= 0 || rate > 768000) {
        Close();
        return ErrorFromResult(1);
    }
    // Mono stays mono and anything wider is mixed to stereo, so six channels give an output of 2.
    // Resample keeps to this format even when later frames differ.
    m_output.channels = static_cast<uint16_t>(std::min(channels, 2));
    m_output.sampleRate = static_cast<uint32_t>(rate);
    return {};
}

// Containers such as NUT keep neither the block size nor the bit rate of WMA
// audio, which its decoder needs. Every WMA packet is one block, and the
// distance of two packets' times gives the bit rate.
void CMediaInput::RecoverWmaParameters()
{
    constexpr int kMaxPacketsAhead = 64;
    AVCodecParameters& parameters = *m_audio->codecpar;
    if (parameters.codec_id != AV_CODEC_ID_WMAV1 && parameters.codec_id != AV_CODEC_ID_WMAV2) return;
    if (parameters.block_align > 0 && parameters.bit_rate > 0) return;
    std::vector<const AVPacket*> audio;
    for (int i = 0; i < kMaxPacketsAhead && audio.size() < 2; ++i) {
        PacketPtr packet(av_packet_alloc());
        if (!packet || av_read_frame(m_format, packet.get()) < 0) break;
        m_source.NotePacket();
        // The raw pointer stays valid after the move below: only ownership passes to m_readAhead,
        // the AVPacket itself stays where it is.
        if (packet->stream_index == m_audio->index) audio.push_back(packet.get());
        m_readAhead.push_back(std::move(packet));
    }
    if (audio.empty()) return;
    if (parameters.block_align <= 0) parameters.block_align = audio[0]->size;
    const AVRational base = m_audio->time_base;
    // AV_NOPTS_VALUE is the smallest int64_t, so a second time greater than the first cannot be
    // unset; only the first needs its own test. The strict comparison also keeps ticks above zero
    // for the division.
    if (parameters.bit_rate <= 0 && audio.size() == 2 && UsableTimeBase(base) && audio[1]->pts > audio[0]->pts &&
        audio[0]->pts != AV_NOPTS_VALUE) {
        const int64_t ticks = audio[1]->pts - audio[0]->pts;
        // Bits of the first packet divided by the seconds until the second: 1000 bytes, a base of
        // 1/1000 and 50 ticks give 8000 * 1000 / (1 * 50) = 160000 bits per second.
        parameters.bit_rate =
            av_rescale(static_cast<int64_t>(audio[0]->size) * 8, base.den, static_cast<int64_t>(base.num) * ticks);
    }
}

// Releases the user before what it uses: the demuxer goes before m_io, through which it reads, and
// m_io before m_source, which its callbacks call. The handles may be empty, so closing twice or
// before opening is allowed. m_output keeps its last value.
void CMediaInput::Close()
{
    m_readAhead.clear();
    m_codec.reset();
    m_resampler.reset();
    m_frame.reset();
    av_channel_layout_uninit(&m_resamplerLayout);
    m_resamplerFormat = -1;
    m_resamplerRate = 0;
    if (m_format) avformat_close_input(&m_format);
    m_io.reset();
    m_source.Close();
    m_audio = nullptr;
    m_script = nullptr;
}

int CMediaInput::ReadPacket(AVPacket& packet)
{
    if (!m_readAhead.empty()) {
        // Moves the payload out and leaves the queued packet blank for pop_front to free. What the
        // target already holds is overwritten, not released, so the caller passes a blank packet.
        av_packet_move_ref(&packet, m_readAhead.front().get());
        m_readAhead.pop_front();
        return 0;
    }
    if (!m_format) return AVERROR_EOF;
    const int result = av_read_frame(m_format, &packet);
    if (result >= 0) m_source.NotePacket();
    // Reads beyond the budget fail whatever the demuxer makes of them.
    return result < 0 && m_source.BudgetSpent() ? AVERROR_INVALIDDATA : result;
}

// A time of 4410 in a base of 1/44100 gives 100. Without a usable base or a known stream the
// number is returned unscaled.
int64_t CMediaInput::PacketMilliseconds(const AVPacket& packet) const
{
    const int64_t time = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts != AV_NOPTS_VALUE ? packet.dts : 0;
    const bool known = packet.stream_index >= 0 && static_cast<unsigned>(packet.stream_index) < m_format->nb_streams;
    const AVStream* stream = known ? m_format->streams[packet.stream_index] : nullptr;
    if (!stream || !UsableTimeBase(stream->time_base)) return time;
    return av_rescale_q(time, stream->time_base, kMilliseconds);
}

int64_t CMediaInput::ToStreamUnits(const AVStream& stream, int64_t ms) const
{
    return UsableTimeBase(stream.time_base) ? av_rescale_q(ms, kMilliseconds, stream.time_base) : ms;
}

// One packet can give no frame, one or several, so true with an empty `pcm` is a normal result
// while the decoder gathers input.
bool CMediaInput::Decode(const AVPacket& packet, std::vector<uint8_t>& pcm)
{
    pcm.clear();
    if (!m_codec || avcodec_send_packet(m_codec.get(), &packet) < 0) return false;
    int result;
    while ((result = avcodec_receive_frame(m_codec.get(), m_frame.get())) >= 0) {
        const bool converted = Resample(*m_frame, pcm);
        av_frame_unref(m_frame.get());
        if (!converted) return false;
    }
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF;
}

bool CMediaInput::Resample(const AVFrame& frame, std::vector<uint8_t>& pcm)
{
    const int rate = frame.sample_rate > 0 ? frame.sample_rate : m_codec->sample_rate;
    // A frame without samples is accepted and adds nothing; one with samples but no channels or
    // rate, or with a negative count, is refused.
    if (frame.nb_samples <= 0 || frame.ch_layout.nb_channels <= 0 || rate <= 0) return frame.nb_samples == 0;
    // A resampler fits one input format, rate and layout, so a change in mid-stream builds a new
    // one. The output side comes from m_output and stays the same for the caller.
    if (!m_resampler || frame.format != m_resamplerFormat || rate != m_resamplerRate ||
        av_channel_layout_compare(&frame.ch_layout, &m_resamplerLayout) != 0) {
        m_resampler.reset();
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, m_output.channels);
        SwrContext* resampler = nullptr;
        const auto outRate = static_cast<int>(m_output.sampleRate);
        int result = swr_alloc_set_opts2(&resampler, &outLayout, AV_SAMPLE_FMT_S16, outRate,
                                         const_cast<AVChannelLayout*>(&frame.ch_layout),
                                         static_cast<AVSampleFormat>(frame.format), rate, 0, nullptr);
        av_channel_layout_uninit(&outLayout);
        m_resampler.reset(resampler);
        if (result < 0 || swr_init(resampler) < 0) {
            m_resampler.reset();
            return false;
        }
        m_resamplerFormat = frame.format;
        m_resamplerRate = rate;
        av_channel_layout_uninit(&m_resamplerLayout);
        if (av_channel_layout_copy(&m_resamplerLayout, &frame.ch_layout) < 0) {
            m_resampler.reset();
            return false;
        }
    }
    // swr_get_out_samples gives an upper bound that includes samples the resampler still holds.
    // `pcm` grows by that bound and is then cut to what was converted: with 400 bytes present,
    // blocks of 4 bytes, room for 100 and 96 converted, it goes to 800 and back to 784.
    const int room = swr_get_out_samples(m_resampler.get(), frame.nb_samples);
    if (room < 0 || room > kMaxFramesPerPacket) return false;
    const size_t blockAlign = m_output.BlockAlign();
    const size_t old = pcm.size();
    pcm.resize(old + static_cast<size_t>(room) * blockAlign);
    uint8_t* out = pcm.data() + old;
    const int converted =
        swr_convert(m_resampler.get(), &out, room, const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
    if (converted < 0) {
        pcm.resize(old);
        return false;
    }
    pcm.resize(old + static_cast<size_t>(converted) * blockAlign);
    return true;
}

int64_t CMediaInput::DurationMilliseconds() const
{
    if (!m_audio) return 0;
    if (m_audio->duration != AV_NOPTS_VALUE && m_audio->duration > 0 && UsableTimeBase(m_audio->time_base))
        return av_rescale_q(m_audio->duration, m_audio->time_base, kMilliseconds);
    if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
        return av_rescale_q(m_format->duration, AV_TIME_BASE_Q, kMilliseconds);
    return 0;
}

int64_t CMediaInput::StartMilliseconds() const
{
    if (!m_audio || m_audio->start_time == AV_NOPTS_VALUE || !UsableTimeBase(m_audio->time_base)) return 0;
    return av_rescale_q(m_audio->start_time, m_audio->time_base, kMilliseconds);
}

bool CMediaInput::Seek(int64_t ms)
{
    if (!m_audio) return false;
    // Packets read ahead belong to the old position and would otherwise come out before those of
    // the new one.
    m_readAhead.clear();
    m_source.RenewBudget();
    // Backward always: containers with sparse seek points (NUT's syncpoints)
    // would land after the target going forward and skip audio and commands.
    // The caller drops what lies before the target. The file has one read
    // position: the script stream is sought first, so the audio stream's
    // seek decides where reading goes on.
    const int flags = AVSEEK_FLAG_ANY | AVSEEK_FLAG_BACKWARD;
    if (m_script) av_seek_frame(m_format, m_script->index, ToStreamUnits(*m_script, ms), flags);
    const int64_t target = ToStreamUnits(*m_audio, ms);
    bool sought = av_seek_frame(m_format, m_audio->index, target, flags) >= 0;
    // Nothing at or before the target (before the first packet): the first.
    if (!sought) sought = av_seek_frame(m_format, m_audio->index, target, AVSEEK_FLAG_ANY) >= 0;
    // Done even when the seek failed: the decoder would otherwise carry state from earlier packets
    // into the next ones, and one that has been drained takes packets again only after a flush.
    avcodec_flush_buffers(m_codec.get());
    return sought;
}

// Takes the packet's own duration first, and for audio without one works it out from the size. The
// packet must come from this input, as its stream index is used directly.
int64_t CMediaInput::PacketEndMilliseconds(const AVPacket& packet) const
{
    const int64_t start = PacketMilliseconds(packet);
    int64_t duration = packet.duration;
    const AVStream* stream = m_format->streams[packet.stream_index];
    if (duration <= 0 && IsAudio(packet) && stream->codecpar->sample_rate > 0) {
        // For 16-bit stereo PCM, 17640 bytes are 4410 frames, which at 44100 Hz adds 100 ms.
        const int frames = av_get_audio_frame_duration2(stream->codecpar, packet.size);
        if (frames > 0) return start + av_rescale(frames, 1000, stream->codecpar->sample_rate);
    }
    if (duration <= 0 || !UsableTimeBase(stream->time_base)) return start;
    return start + av_rescale_q(duration, stream->time_base, kMilliseconds);
}

} // namespace talvorn::media

/*
 * Writes a lesson as a NUT file through FFmpeg, with an audio stream, a data stream of script
 * commands, or both. WriteLessonFromScript obtains the sound, WriteLesson checks the limits, and
 * CLessonMuxer does the writing. It adds the streams, writes the header, then goes through the
 * commands by time, sending out the audio that starts before each one. The position in the clip is
 * shared by the PCM and the WMA path, and the encoder is flushed once at the end. Failures are
 * thrown as std::runtime_error.
 */
#include "mediaplayer/lesson/LessonWriter.h"

#include "mediaplayer/pipeline/AvHandles.h"
#include "mediaplayer/pipeline/ScriptPayload.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace talvorn::media {
namespace {

// At 22050 Hz a packet lasts about 46 ms, which sets how finely commands can be placed between PCM
// packets.
constexpr int kPcmFramesPerPacket = 1024;
constexpr int64_t kWmaBitRate = 64000;
constexpr AVRational kMilliseconds{1, 1000};
// FFmpeg's NUT muxer aborts the process when much more than this shares one
// time stamp, so such a script is refused with a message instead.
constexpr size_t kMaxBytesPerMillisecond = 32 << 10;

// Only negative results are failures. FFmpeg calls such as avformat_write_header may return a
// positive value on success.
void Check(int result, const char* what)
{
    if (result < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, text, sizeof text);
        throw std::runtime_error(std::string(what) + ": " + text);
    }
}

// Serves for one file and one call of Write. It keeps a reference to the content, which therefore
// has to outlive it.
class CLessonMuxer {
public:
    CLessonMuxer(const std::wstring& path, const LessonContent& content) : m_content(content)
    {
        // The explicit protocol keeps FFmpeg from reading a path with a colon in it as some other
        // protocol.
        m_url = "file:" + WideToUtf8(path);
        Check(avformat_alloc_output_context2(&m_output, nullptr, "nut", m_url.c_str()), "cannot make the muxer");
    }

    // pb is still open here only when Write threw part way. avformat_free_context frees the
    // streams but does not close pb, so that has to come first.
    ~CLessonMuxer()
    {
        if (m_output && m_output->pb) avio_closep(&m_output->pb);
        avformat_free_context(m_output);
    }

    void Write()
    {
        if (m_content.m_audio) AddAudioStream(*m_content.m_audio);
        if (!m_content.m_commands.empty()) {
            m_script = avformat_new_stream(m_output, nullptr);
            if (!m_script) throw std::runtime_error("cannot add the script stream");
            m_script->codecpar->codec_type = AVMEDIA_TYPE_DATA;
            m_script->codecpar->codec_id = AV_CODEC_ID_BIN_DATA;
            m_script->codecpar->codec_tag = kScriptCodecTag;
            m_script->time_base = kMilliseconds;
        }
        // The streams have to be complete before the header is written. Writing it may also
        // replace their time_base, which is why later packets are rescaled to the stream's own
        // value.
        Check(avio_open(&m_output->pb, m_url.c_str(), AVIO_FLAG_WRITE), "cannot create the file");
        Check(avformat_write_header(m_output, nullptr), "cannot write the header");

        std::vector<LessonCommand> commands = m_content.m_commands;
        // A stable sort keeps commands of the same time in script order. It works on a copy, as
        // the content is const.
        std::stable_sort(commands.begin(), commands.end(),
                         [](const auto& a, const auto& b) { return a.m_milliseconds < b.m_milliseconds; });
        size_t bytesAtTime = 0;
        for (size_t i = 0; i < commands.size(); ++i) {
            const LessonCommand& command = commands[i];
            const bool sameTime = i > 0 && commands[i - 1].m_milliseconds == command.m_milliseconds;
            // UTF-16 takes two bytes a unit, and two more units are counted for each command: a
            // type of 7 and a text of 20 units count (7 + 20 + 2) * 2 = 58 bytes. The sum starts
            // again at each new time.
            bytesAtTime = (sameTime ? bytesAtTime : 0) + (command.m_type.size() + command.m_text.size() + 2) * 2;
            if (sameTime && bytesAtTime > kMaxBytesPerMillisecond)
                throw std::runtime_error("more than 32 KiB of commands at " + std::to_string(command.m_milliseconds) +
                                         " ms");
        }
        for (const LessonCommand& command : commands) {
            // Audio starting before the command goes first. At 22050 Hz PCM packets start at 0, 46
            // and 93 ms, so a command at 50 ms is written after the second; audio starting at
            // exactly the command's time follows it.
            WriteAudioUntil(command.m_milliseconds);
            WriteCommand(command);
        }
        // INT64_MAX stands for the end: it writes the remaining audio and is the one value that
        // lets the encoder be flushed.
        WriteAudioUntil(INT64_MAX);
        // The trailer also writes out packets still held back for interleaving, so it has to come
        // before the file is closed.
        Check(av_write_trailer(m_output), "cannot finish the file");
        // Sets pb to null, so the destructor does not close it a second time.
        avio_closep(&m_output->pb);
    }

private:
    // PCM needs no encoder, so its parameters are filled in by hand and m_encoder stays empty.
    // That emptiness is what later sends the samples to WritePcm instead of EncodeFrames.
    void AddAudioStream(const AudioClip& clip)
    {
        m_audio = avformat_new_stream(m_output, nullptr);
        if (!m_audio) throw std::runtime_error("cannot add the audio stream");
        const auto rate = static_cast<int>(clip.m_format.sampleRate);
        const AVRational sampleBase{1, rate};
        if (m_content.m_codec == LessonCodec::pcm) {
            AVCodecParameters& parameters = *m_audio->codecpar;
            parameters.codec_type = AVMEDIA_TYPE_AUDIO;
            parameters.codec_id = AV_CODEC_ID_PCM_S16LE;
            parameters.format = AV_SAMPLE_FMT_S16;
            parameters.sample_rate = rate;
            av_channel_layout_default(&parameters.ch_layout, clip.m_format.channels);
            parameters.bits_per_coded_sample = 16;
            parameters.block_align = clip.m_format.BlockAlign();
            parameters.bit_rate = static_cast<int64_t>(clip.m_format.AverageBytesPerSecond()) * 8;
            m_audio->time_base = sampleBase;
            return;
        }
        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
        if (!encoder) throw std::runtime_error("this FFmpeg has no WMA version 2 encoder");
        m_encoder.reset(avcodec_alloc_context3(encoder));
        if (!m_encoder) throw std::runtime_error("out of memory");
        m_encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m_encoder->sample_rate = rate;
        av_channel_layout_default(&m_encoder->ch_layout, clip.m_format.channels);
        m_encoder->bit_rate = kWmaBitRate;
        m_encoder->time_base = sampleBase;
        // Some containers keep the codec's setup data in their own header. The encoder has to be
        // told before it is opened.
        if (m_output->oformat->flags & AVFMT_GLOBALHEADER) m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        Check(avcodec_open2(m_encoder.get(), encoder, nullptr), "cannot open the WMA encoder");
        // Done after opening, because opening is what fills in the encoder's setup data.
        Check(avcodec_parameters_from_context(m_audio->codecpar, m_encoder.get()), "cannot describe the audio");
        m_audio->time_base = sampleBase;
    }

    // For comparison with command times only. With a start of 500 ms and 22050 Hz, frame 11025
    // lies at 500 + 500 = 1000 ms.
    int64_t FramesToMilliseconds(int64_t frames) const
    {
        return m_content.m_audioStart + av_rescale(frames, 1000, m_content.m_audio->m_format.sampleRate);
    }

    // Writes the audio whose packets start before `ms`.
    void WriteAudioUntil(int64_t ms)
    {
        if (!m_audio) return;
        const AudioClip& clip = *m_content.m_audio;
        const int64_t total = static_cast<int64_t>(clip.Frames());
        // The encoder dictates its frame size. The minimum of 1 keeps the loop moving if it
        // reports none.
        const int packetFrames = m_encoder ? std::max(m_encoder->frame_size, 1) : kPcmFramesPerPacket;
        while (m_framesDone < total && FramesToMilliseconds(m_framesDone) < ms) {
            // The last piece may be shorter: 2500 PCM frames go out as 1024, 1024 and 452.
            const int frames = static_cast<int>(std::min<int64_t>(packetFrames, total - m_framesDone));
            if (m_encoder)
                EncodeFrames(clip, frames);
            else
                WritePcm(clip, frames);
            m_framesDone += frames;
        }
        // A null frame tells the encoder that no more input comes, after which it accepts none.
        // Hence the wait for the final call and the flag against a second flush.
        if (m_framesDone >= total && m_encoder && !m_flushed && ms == INT64_MAX) {
            m_flushed = true;
            Check(avcodec_send_frame(m_encoder.get(), nullptr), "cannot flush the encoder");
            DrainEncoder();
        }
    }

    // Packet times are computed in samples to stay exact: -100 ms at 22050 Hz is -2205 samples.
    int64_t StartInSamples() const
    {
        return av_rescale(m_content.m_audioStart, m_content.m_audio->m_format.sampleRate, 1000);
    }

    void WritePcm(const AudioClip& clip, int frames)
    {
        PacketPtr packet(av_packet_alloc());
        const size_t bytes = static_cast<size_t>(frames) * clip.m_format.BlockAlign();
        Check(av_new_packet(packet.get(), static_cast<int>(bytes)), "out of memory");
        // m_framesDone advances only after this returns, so it still names the first frame to
        // write. Samples are interleaved, hence the factor of the channel count.
        std::memcpy(packet->data, clip.m_samples.data() + m_framesDone * clip.m_format.channels, bytes);
        packet->pts = packet->dts = StartInSamples() + m_framesDone;
        packet->duration = frames;
        packet->stream_index = m_audio->index;
        packet->flags |= AV_PKT_FLAG_KEY;
        const AVRational sampleBase{1, static_cast<int>(clip.m_format.sampleRate)};
        av_packet_rescale_ts(packet.get(), sampleBase, m_audio->time_base);
        // The muxer takes over the packet's data and leaves the packet blank; PacketPtr then frees
        // just the shell.
        Check(av_interleaved_write_frame(m_output, packet.get()), "cannot write audio");
    }

    // Splits the interleaved samples into one float plane per channel. Dividing by 32768 maps
    // -32768 to -1.0 and 32767 to just below 1.
    void EncodeFrames(const AudioClip& clip, int frames)
    {
        FramePtr frame(av_frame_alloc());
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = m_encoder->sample_rate;
        frame->nb_samples = m_encoder->frame_size > 0 ? m_encoder->frame_size : frames;
        Check(av_channel_layout_copy(&frame->ch_layout, &m_encoder->ch_layout), "out of memory");
        Check(av_frame_get_buffer(frame.get(), 0), "out of memory");
        const uint16_t channels = clip.m_format.channels;
        for (uint16_t c = 0; c < channels; ++c) {
            auto* plane = reinterpret_cast<float*>(frame->extended_data[c]);
            for (int i = 0; i < frame->nb_samples; ++i) {
                // The last frame is padded with silence to the encoder's size.
                plane[i] = i < frames ? clip.m_samples[(m_framesDone + i) * channels + c] / 32768.0f : 0.0f;
            }
        }
        // Counted in samples, which is the time base the encoder was given.
        frame->pts = StartInSamples() + m_framesDone;
        Check(avcodec_send_frame(m_encoder.get(), frame.get()), "cannot encode");
        DrainEncoder();
    }

    // One frame may yield no packet or several, so packets are taken until the encoder has none
    // left. EAGAIN then means it wants more input and AVERROR_EOF that a flush is finished; other
    // errors are thrown.
    void DrainEncoder()
    {
        PacketPtr packet(av_packet_alloc());
        int result;
        while ((result = avcodec_receive_packet(m_encoder.get(), packet.get())) >= 0) {
            packet->stream_index = m_audio->index;
            av_packet_rescale_ts(packet.get(), m_encoder->time_base, m_audio->time_base);
            Check(av_interleaved_write_frame(m_output, packet.get()), "cannot write audio");
        }
        if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) Check(result, "cannot encode");
    }

    void WriteCommand(const LessonCommand& command)
    {
        const std::vector<uint8_t> payload = EncodeScriptPayload(command.m_type, command.m_text);
        PacketPtr packet(av_packet_alloc());
        Check(av_new_packet(packet.get(), static_cast<int>(payload.size())), "out of memory");
        std::memcpy(packet->data, payload.data(), payload.size());
        // The stream was set up in milliseconds, but the time base in force after the header
        // decides the unit.
        packet->pts = packet->dts = av_rescale_q(command.m_milliseconds, kMilliseconds, m_script->time_base);
        packet->stream_index = m_script->index;
        packet->flags |= AV_PKT_FLAG_KEY;
        Check(av_interleaved_write_frame(m_output, packet.get()), "cannot write a command");
    }

    const LessonContent& m_content;
    std::string m_url;
    AVFormatContext* m_output = nullptr;
    // Both streams belong to m_output and are freed with it. Null means that the lesson has no
    // such stream.
    AVStream* m_audio = nullptr;
    AVStream* m_script = nullptr;
    CodecContextPtr m_encoder;
    int64_t m_framesDone = 0;
    bool m_flushed = false;
};

} // namespace

// The checks come before the muxer is made, so refused content does not create or overwrite a
// file.
void WriteLesson(const std::wstring& path, const LessonContent& content)
{
    InitialiseDecodingLibrary();
    if (!content.m_audio && content.m_commands.empty()) throw std::runtime_error("a lesson needs audio or commands");
    // A rate of 0 would become the denominator of the sample time base and of the conversions to
    // milliseconds.
    if (content.m_audio && (content.m_audio->m_format.channels == 0 || content.m_audio->m_format.sampleRate == 0))
        throw std::runtime_error("the audio has no channels or no rate");
    // Times beyond the bound overflow the container's times or the player's.
    const auto outside = [](int64_t ms, int64_t least) { return ms < least || ms > kMaxLessonMilliseconds; };
    // The audio may begin before 0, down to the negative bound, while commands may not.
    if (outside(content.m_audioStart, -kMaxLessonMilliseconds))
        throw std::runtime_error("the audio starts outside the times a lesson holds");
    for (const LessonCommand& command : content.m_commands)
        if (outside(command.m_milliseconds, 0))
            throw std::runtime_error("a command lies outside the times a lesson holds");
    CLessonMuxer muxer(path, content);
    muxer.Write();
}

void WriteLessonFromScript(const LessonScript& script, const std::wstring& folder, const std::wstring& path)
{
    // content points at this clip, so it has to live until WriteLesson returns.
    AudioClip clip;
    LessonContent content;
    content.m_codec = script.m_codec;
    content.m_audioStart = script.m_audioStart;
    content.m_commands = script.m_commands;
    if (script.m_audio == LessonAudio::tone) {
        clip = MakeTone(script.m_toneHertz, script.m_toneSeconds, script.m_sampleRate, script.m_channels);
        content.m_audio = &clip;
    } else if (script.m_audio == LessonAudio::file) {
        std::wstring file = script.m_audioFile;
        // A relative "a.wav" with folder "/lessons" becomes "/lessons/a.wav". With an empty folder
        // the path is left as it is.
        if (!file.empty() && file.front() != L'/' && !folder.empty()) file = folder + L"/" + file;
        clip = ReadAudioFile(file);
        content.m_audio = &clip;
    }
    WriteLesson(path, content);
}

} // namespace talvorn::media

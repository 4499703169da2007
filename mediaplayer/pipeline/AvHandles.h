#pragma once
// Owning handles for FFmpeg objects, freed by their own free functions.

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace talvorn::media {

struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct ResamplerFree {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

// A reading context made by avio_alloc_context, with its buffer.
struct IoContextFree {
    void operator()(AVIOContext* context) const
    {
        av_freep(&context->buffer);
        avio_context_free(&context);
    }
};

using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFree>;

// The tag of the data stream that carries a lesson's script commands.
inline constexpr uint32_t kScriptCodecTag = MKTAG('T', 'L', 'S', 'C');

// Quiets FFmpeg's own log (damaged files would flood the error output);
// TALVORN_FFMPEG_LOG=1 keeps it. Safe to call from any thread, acts once.
void InitialiseDecodingLibrary();

} // namespace talvorn::media

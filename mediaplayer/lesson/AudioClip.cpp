/*
 * Produces interleaved 16-bit samples, either computed from a sine or collected packet by packet
 * from CMediaInput. Both ways set the format along with the samples, since Frames() divides by the
 * channel count.
 */
#include "mediaplayer/lesson/AudioClip.h"

#include "mediaplayer/pipeline/AvHandles.h"
#include "mediaplayer/pipeline/MediaInput.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace talvorn::media {

AudioClip MakeTone(double hertz, double seconds, uint32_t sampleRate, uint16_t channels)
{
    AudioClip clip;
    clip.m_format.channels = channels;
    clip.m_format.sampleRate = sampleRate;
    // Rounded to the nearest frame: 0.5 s at 22050 Hz gives 11025 frames.
    const size_t frames = static_cast<size_t>(std::llround(seconds * sampleRate));
    clip.m_samples.resize(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        const double phase = 2 * std::numbers::pi * hertz * static_cast<double>(i) / sampleRate;
        // 16383 is half of 32767, so the rounded sine always fits int16_t.
        const auto sample = static_cast<int16_t>(std::lround(16383 * std::sin(phase)));
        for (uint16_t c = 0; c < channels; ++c)
            clip.m_samples[i * channels + c] = sample;
    }
    return clip;
}

AudioClip ReadAudioFile(const std::wstring& path)
{
    CMediaInput input;
    if (const MediaError error = input.Open(path); error.m_code != 0)
        throw std::runtime_error(error.m_code == kErrNoAudio ? "no audio stream" : "cannot open or decode the file");
    AudioClip clip;
    clip.m_format = input.OutputFormat();
    PacketPtr packet(av_packet_alloc());
    std::vector<uint8_t> pcm;
    while (input.ReadPacket(*packet) >= 0) {
        if (input.IsAudio(*packet) && input.Decode(*packet, pcm)) {
            const size_t old = clip.m_samples.size();
            clip.m_samples.resize(old + pcm.size() / 2);
            // Dividing and multiplying by 2 drops an odd last byte, which keeps the copy within
            // the samples just added.
            std::memcpy(clip.m_samples.data() + old, pcm.data(), pcm.size() / 2 * 2);
        }
        // Packets of other streams need this too, as the one packet is reused for each read.
        av_packet_unref(packet.get());
    }
    return clip;
}

} // namespace talvorn::media

#pragma once
// A lesson's sound as interleaved 16-bit PCM: a generated tone or the audio
// of a file (such as a WAV spoken by espeak-ng) decoded through FFmpeg.

#include "platform/waveout/WaveFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace talvorn::media {

struct AudioClip {
    WaveFormat m_format;
    std::vector<int16_t> m_samples; // frames × channels

    size_t Frames() const { return m_format.channels ? m_samples.size() / m_format.channels : 0; }
};

// A sine of `hertz` at half the full scale, the same in every channel.
AudioClip MakeTone(double hertz, double seconds, uint32_t sampleRate, uint16_t channels);

// Decodes the first audio stream of a file; throws std::runtime_error with
// the reason when it cannot. More than two channels are mixed down to two.
AudioClip ReadAudioFile(const std::wstring& path);

} // namespace talvorn::media

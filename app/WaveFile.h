#pragma once
// Short sound files: RIFF WAVE with PCM samples of 8 or 16 bits, mono or
// stereo, read into the wave output device's 16-bit form. Anything else (other
// encodings, more channels, damaged chunks) gives no sound.

#include "platform/waveout/WaveFormat.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace talvorn {

struct CPcmClip {
    WaveFormat m_format;
    // Interleaved signed 16-bit little-endian samples, whole frames.
    std::vector<uint8_t> m_samples;
};

// Reads within the bytes only; chunk sizes beyond them end the file.
std::optional<CPcmClip> ParseWaveFile(const uint8_t* bytes, size_t size);
// Files above this size are not read (sound events are short).
inline constexpr size_t kMaxWaveFileSize = 16u << 20;
std::optional<CPcmClip> ReadWaveFile(const std::wstring& path);

} // namespace talvorn

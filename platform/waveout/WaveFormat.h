#pragma once
// The PCM format a wave output device plays: interleaved signed 16-bit
// samples, little-endian, `channels` per frame.

#include <cstdint>

namespace talvorn {

struct WaveFormat {
    uint16_t channels = 2;
    uint32_t sampleRate = 44100;

    uint16_t BlockAlign() const { return static_cast<uint16_t>(channels * 2); }
    uint32_t AverageBytesPerSecond() const { return sampleRate * BlockAlign(); }
};

} // namespace talvorn

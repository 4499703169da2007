/*
 * Decodes a WAVE file into interleaved 16-bit little-endian samples. ReadWaveFile loads the bytes
 * up to the size limit, and ParseWaveFile walks the chunks, remembers the format and returns the
 * clip at the first data chunk. Other chunks are skipped by their length.
 */
#include "app/WaveFile.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace talvorn {

namespace {

// The top byte is widened to unsigned first, because 0x80 or more shifted by 24 would not fit an
// int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr uint16_t kPcmFormatTag = 1;

} // namespace

std::optional<CPcmClip> ParseWaveFile(const uint8_t* bytes, size_t size)
{
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return std::nullopt;
    std::optional<WaveFormat> format;
    int bits = 0;
    size_t at = 12;
    // The offset never exceeds size here, so the unsigned subtraction cannot wrap.
    while (size - at >= 8) {
        const uint8_t* chunk = bytes + at;
        const uint64_t length = Le32(chunk + 4);
        const uint8_t* body = chunk + 8;
        const size_t available = size - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || length > available) return std::nullopt;
            const uint16_t tag = Le16(body);
            const uint16_t channels = Le16(body + 2);
            const uint32_t rate = Le32(body + 4);
            bits = Le16(body + 14);
            if (tag != kPcmFormatTag || (channels != 1 && channels != 2) || rate == 0 || rate > 384000 ||
                (bits != 8 && bits != 16))
                return std::nullopt;
            format = WaveFormat{channels, rate};
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Samples cannot be interpreted before their format is known, so the format chunk must
            // come first.
            if (!format) return std::nullopt;
            // A cut file plays what it holds.
            const size_t taken = static_cast<size_t>(std::min<uint64_t>(length, available));
            const size_t bytesPerSample = static_cast<size_t>(bits / 8);
            // The division drops an incomplete last frame: 10 bytes of 16-bit stereo give 2
            // frames, and 2 bytes are left out.
            const size_t frames = taken / (bytesPerSample * format->channels);
            CPcmClip clip;
            clip.m_format = *format;
            const size_t samples = frames * format->channels;
            clip.m_samples.resize(samples * 2);
            for (size_t i = 0; i < samples; ++i) {
                // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
                // becomes 32512.
                int16_t value =
                    bits == 8 ? static_cast<int16_t>((body[i] - 128) * 256) : static_cast<int16_t>(Le16(body + i * 2));
                clip.m_samples[i * 2] = static_cast<uint8_t>(value & 0xFF);
                clip.m_samples[i * 2 + 1] = static_cast<uint8_t>((static_cast<uint16_t>(value) >> 8) & 0xFF);
            }
            return clip;
        }
        if (length > available) return std::nullopt;
        // Chunks are padded to an even length, so one of 5 bytes moves the offset by 14.
        at += 8 + static_cast<size_t>(length) + (length & 1);
        // An odd chunk that ends the file without its padding byte lands one past size and is
        // refused.
        if (at > size) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<CPcmClip> ReadWaveFile(const std::wstring& path)
{
    std::ifstream in(WideToUtf8(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes;
    char block[65536];
    // Reading may pass the limit by up to one block, which is how the check below recognises a
    // file that is too large.
    while (in && bytes.size() <= kMaxWaveFileSize) {
        in.read(block, sizeof block);
        bytes.insert(bytes.end(), block, block + in.gcount());
    }
    if (bytes.size() > kMaxWaveFileSize) return std::nullopt;
    return ParseWaveFile(bytes.data(), bytes.size());
}

} // namespace talvorn

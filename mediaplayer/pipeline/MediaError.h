#pragma once
// Why a lesson file could not be opened: the player's error code and the
// string resource that describes it.

#include <cstdint>

namespace talvorn::media {

inline constexpr int32_t kErrFileNotFound = 1;
inline constexpr int32_t kErrFormatUnknown = 2;
inline constexpr int32_t kErrNoAudio = 3;
inline constexpr int32_t kErrSeekFail = 4;
inline constexpr int32_t kErrNoMem = 5;
inline constexpr int32_t kErrUnknown = 42;

inline constexpr unsigned kMessageCannotOpen = 101;
inline constexpr unsigned kMessageUnknownError = 103;

struct MediaError {
    int32_t m_code = 0; // 0: no error
    unsigned m_messageId = 0;

    explicit operator bool() const { return m_code != 0; }
};

// The error for a result of the decoding library (positive errno values and
// FFmpeg's negative ones alike).
MediaError ErrorFromResult(int result);
inline MediaError NoAudioError() { return {kErrNoAudio, kMessageCannotOpen}; }

} // namespace talvorn::media

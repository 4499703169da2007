#pragma once
// The lesson generator's script, UTF-8 text, one item a line:
//   audio: tone HZ SECONDS     a sine tone
//   audio: file PATH           the audio of a file (a WAV spoken by espeak-ng)
//   audio: none                no audio stream at all
//   codec: pcm | wmav2         how the audio is stored (default pcm)
//   rate: HZ                   sample rate of a tone (default 22050)
//   channels: N                channels of a tone, 1 or 2 (default 1)
//   start: MS                  time of the first audio packet (default 0)
//   MS TYPE TEXT               a script command at MS milliseconds; TEXT is
//                              the rest of the line and may be empty
// Times lie within kMaxLessonMilliseconds (commands at 0 or later).
// Empty lines and lines starting with "#" are skipped. A relative PATH is
// taken from the script's folder by the caller.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn::media {

// The latest time a lesson may name, in ms (about 31 years): far inside
// what the container's 64-bit times hold in samples at the highest rate and
// what the player's microsecond times hold. The audio may start that much
// before 0 too.
inline constexpr int64_t kMaxLessonMilliseconds = 1'000'000'000'000;

enum class LessonAudio { tone, file, none };
enum class LessonCodec { pcm, wmav2 };

struct LessonCommand {
    int64_t m_milliseconds = 0;
    std::u16string m_type;
    std::u16string m_text;
};

struct LessonScript {
    LessonAudio m_audio = LessonAudio::tone;
    double m_toneHertz = 440;
    double m_toneSeconds = 1;
    std::wstring m_audioFile;
    LessonCodec m_codec = LessonCodec::pcm;
    uint32_t m_sampleRate = 22050;
    uint16_t m_channels = 1;
    int64_t m_audioStart = 0;
    std::vector<LessonCommand> m_commands;
};

class LessonScriptError : public std::runtime_error {
public:
    LessonScriptError(size_t line, const std::string& what)
        : std::runtime_error("line " + std::to_string(line) + ": " + what)
    { }
};

// Throws LessonScriptError on a line it cannot read.
LessonScript ParseLessonScript(std::string_view utf8);

} // namespace talvorn::media

/*
 * Turns script text into a LessonScript in one pass over its lines. A line that starts with a
 * digit becomes a command; other lines are split at a colon and handed to ReadSetting. TakeWord
 * and Number work on views into the caller's text, and the result holds its own strings. The first
 * unreadable line ends the parse with an exception that carries its number, and a setting given
 * twice keeps the later value.
 */
#include "mediaplayer/lesson/LessonScript.h"

#include "core/util/CodePage.h"
#include "platform/Utf8.h"

#include <charconv>

namespace talvorn::media {
namespace {

// Removing "\r" lets files with CRLF line ends parse like those with LF. A text of blanks alone
// comes back empty.
std::string_view Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Splits off the first word; `text` keeps the rest without leading blanks.
std::string_view TakeWord(std::string_view& text)
{
    // Without a blank, end is npos and the whole text becomes the word. An empty text gives an
    // empty word, which Number refuses, so missing numbers need no check of their own.
    const size_t end = text.find_first_of(" \t");
    const std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : Trim(text.substr(end));
    return word;
}

// The whole word has to be used up: "12x" stops at the x and is refused. A value too large for T,
// such as 70000 for uint16_t, is an error as well, not a wrapped number.
template <class T>
T Number(std::string_view word, size_t line, const char* what)
{
    T value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size())
        throw LessonScriptError(line, std::string("bad ") + what + " \"" + std::string(word) + "\"");
    return value;
}

std::u16string ToUtf16(std::string_view utf8) { return WideToUtf16Units(Utf8ToWide(utf8)); }

// value is a private copy of the view, so TakeWord can eat it word by word: "tone 440 2.5" leaves
// "440 2.5", then "2.5".
void ReadSetting(LessonScript& script, std::string_view name, std::string_view value, size_t line)
{
    if (name == "audio") {
        const std::string_view kind = TakeWord(value);
        if (kind == "tone") {
            script.m_audio = LessonAudio::tone;
            script.m_toneHertz = Number<double>(TakeWord(value), line, "frequency");
            script.m_toneSeconds = Number<double>(TakeWord(value), line, "length");
            // Written as !(x > 0) to refuse NaN too, which from_chars accepts and for which x <= 0
            // would be false.
            if (!(script.m_toneHertz > 0) || !(script.m_toneSeconds > 0) || script.m_toneSeconds > 3600)
                throw LessonScriptError(line, "a tone needs a frequency and a length of up to an hour");
        } else if (kind == "file" && !value.empty()) {
            // All of the rest is the path, so it may contain blanks.
            script.m_audio = LessonAudio::file;
            script.m_audioFile = Utf8ToWide(value);
        } else if (kind == "none") {
            script.m_audio = LessonAudio::none;
        } else {
            throw LessonScriptError(line, "audio is \"tone HZ SECONDS\", \"file PATH\" or \"none\"");
        }
    } else if (name == "codec") {
        if (value == "pcm")
            script.m_codec = LessonCodec::pcm;
        else if (value == "wmav2")
            script.m_codec = LessonCodec::wmav2;
        else
            throw LessonScriptError(line, "codec is pcm or wmav2");
    } else if (name == "rate") {
        script.m_sampleRate = Number<uint32_t>(value, line, "rate");
        if (script.m_sampleRate < 8000 || script.m_sampleRate > 192000)
            throw LessonScriptError(line, "rate is 8000 to 192000");
    } else if (name == "channels") {
        script.m_channels = Number<uint16_t>(value, line, "channel count");
        if (script.m_channels < 1 || script.m_channels > 2) throw LessonScriptError(line, "channels is 1 or 2");
    } else if (name == "start") {
        script.m_audioStart = Number<int64_t>(value, line, "start time");
        if (script.m_audioStart < -kMaxLessonMilliseconds || script.m_audioStart > kMaxLessonMilliseconds)
            throw LessonScriptError(line, "start is within " + std::to_string(kMaxLessonMilliseconds) + " ms of 0");
    } else {
        throw LessonScriptError(line, "unknown setting \"" + std::string(name) + "\"");
    }
}

} // namespace

LessonScript ParseLessonScript(std::string_view utf8)
{
    LessonScript script;
    size_t lineNumber = 0;
    while (!utf8.empty()) {
        const size_t end = utf8.find('\n');
        std::string_view line = Trim(utf8.substr(0, end));
        utf8 = end == std::string_view::npos ? std::string_view() : utf8.substr(end + 1);
        // Counted before blank lines and comments are skipped, so that errors name the line as an
        // editor shows it.
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        // A leading minus sign does not count as a digit, so a command's time cannot be negative
        // and only its upper bound needs a check below.
        if (line.front() >= '0' && line.front() <= '9') {
            LessonCommand command;
            command.m_milliseconds = Number<int64_t>(TakeWord(line), lineNumber, "time");
            if (command.m_milliseconds > kMaxLessonMilliseconds)
                throw LessonScriptError(
                    lineNumber, "a command's time is at most " + std::to_string(kMaxLessonMilliseconds) + " ms");
            // For "1500 CAPTION Good morning" the time is 1500, the type CAPTION, and what remains
            // in line, "Good morning", is the text. Commands stay in script order here; the writer
            // sorts them.
            const std::string_view type = TakeWord(line);
            if (type.empty()) throw LessonScriptError(lineNumber, "a command needs a type");
            command.m_type = ToUtf16(type);
            command.m_text = ToUtf16(line);
            script.m_commands.push_back(std::move(command));
            continue;
        }
        // Only the first colon splits, so a value such as a path may contain more of them.
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            throw LessonScriptError(lineNumber, "expected \"name: value\" or \"MS TYPE TEXT\"");
        ReadSetting(script, Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)), lineNumber);
    }
    return script;
}

} // namespace talvorn::media

/*
 * Gives each test a folder of its own and fills it with lessons or raw bytes. Script text is
 * parsed and written out as a real lesson file, which a test can play as it is or read back,
 * damage and write again. The folder object has to outlive every path taken from it, because its
 * destructor deletes the contents.
 */
#pragma once
// Lesson files for the player's tests, written by our own generator into a
// fresh temporary folder.

#include "mediaplayer/lesson/LessonWriter.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace talvorn::media::testing {

class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "talvorn-media-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        // The overload with an error code does not throw on a failed removal, which matters in a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Writes a lesson from script text; returns its path.
inline std::filesystem::path MakeLesson(const TempFolder& folder, const std::string& name, const std::string& script)
{
    const std::filesystem::path path = folder / name;
    // The folder is passed as well, so that a script can name an audio file in it, as in "audio:
    // file spoken.wav".
    WriteLessonFromScript(ParseLessonScript(script), Utf8ToWide(folder.Path().string()), Utf8ToWide(path.string()));
    return path;
}

inline std::wstring Wide(const std::filesystem::path& path) { return Utf8ToWide(path.string()); }

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes can be read back at
    // once.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::u16string U16(const char* ascii)
{
    // Widens char by char, which is right for ASCII only.
    return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii));
}

} // namespace talvorn::media::testing

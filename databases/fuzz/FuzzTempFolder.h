#pragma once
// A temporary folder for a fuzz target that needs its input as files: made
// once per process, removed again when the process ends normally (the end
// of a timed run included).

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace talvorn::fuzz {

class CFuzzTempFolder {
public:
    explicit CFuzzTempFolder(const std::string& prefix)
        : m_path(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_path);
    }
    ~CFuzzTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    CFuzzTempFolder(const CFuzzTempFolder&) = delete;
    CFuzzTempFolder& operator=(const CFuzzTempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace talvorn::fuzz

#pragma once
// A fuzz target's scratch folder: <temp>/<prefix><process id> (mode 700),
// made when the object is built (keep it in a function-local static) and
// removed with everything in it when the process ends normally. libFuzzer
// leaves through _Exit after a finding or a time-out, so each new run first
// removes the folders of its prefix whose process no longer runs.

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include <signal.h>
#include <unistd.h>

namespace talvorn::fuzz {

class CFuzzScratchFolder {
public:
    explicit CFuzzScratchFolder(const std::string& prefix)
    {
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::path temp = fs::temp_directory_path(error);
        RemoveOrphans(temp, prefix);
        m_path = temp / (prefix + std::to_string(::getpid()));
        fs::create_directories(m_path, error);
        // The process's own, entered by nobody else: a program folder the
        // program writes into even when it runs as root.
        fs::permissions(m_path, fs::perms::owner_all, error);
    }
    ~CFuzzScratchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    CFuzzScratchFolder(const CFuzzScratchFolder&) = delete;
    CFuzzScratchFolder& operator=(const CFuzzScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    static void RemoveOrphans(const std::filesystem::path& temp, const std::string& prefix)
    {
        namespace fs = std::filesystem;
        std::error_code error;
        for (fs::directory_iterator it(temp, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 ||
                name.compare(0, prefix.size(), prefix) != 0)
                continue;
            const std::string digits = name.substr(prefix.size());
            if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
            const auto owner = static_cast<pid_t>(std::stol(digits));
            std::error_code ignored;
            if (owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH) fs::remove_all(it->path(), ignored);
        }
    }

    std::filesystem::path m_path;
};

} // namespace talvorn::fuzz

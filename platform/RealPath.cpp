#include "platform/RealPath.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

namespace {

// As many links as the system follows in one path.
constexpr int kMostLinks = 40;

bool Resolve(const std::string& path, std::string& resolved)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return false;
    resolved = real;
    std::free(real);
    return true;
}

} // namespace

std::string RealPathOf(const std::string& path)
{
    std::string current = path;
    for (int links = 0; links <= kMostLinks; ++links) {
        std::string resolved;
        if (Resolve(current, resolved)) return resolved;
        // The file is not there (or is a link to nothing): its folder is.
        const size_t slash = current.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : current.substr(0, slash);
        const std::string name = slash == std::string::npos ? current : current.substr(slash + 1);
        std::string realFolder;
        if (name.empty() || name == "." || name == ".." || !Resolve(folder, realFolder)) return path;
        const std::string inFolder = (realFolder == "/" ? "" : realFolder) + "/" + name;
        struct stat info { };
        if (::lstat(inFolder.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return inFolder;
        // A link to a file not made yet: what it names, from its folder.
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(inFolder.c_str(), target.data(), target.size());
        if (length <= 0) return inFolder;
        target.resize(static_cast<size_t>(length));
        current = target.front() == '/' ? target : realFolder + "/" + target;
    }
    return path;
}

} // namespace talvorn

#include "platform/AtomicFile.h"

#include "platform/Exception.h"
#include "platform/Utf8.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

namespace {

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates a new, empty file next to target whose name no other file has.
std::string CreateTemporaryBeside(const std::string& target, mode_t mode)
{
    static std::atomic<unsigned> counter = 0;
    for (int attempt = 0;; ++attempt) {
        const std::string name =
            target + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST || attempt > 100)
            CFileException::ThrowErrno(errno, Utf8ToWide(name));
    }
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A target that is a symbolic link: the file it points to is replaced and the
// link stays.
std::string ResolveLink(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return path;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

} // namespace

void ReplaceFileAtomically(const std::wstring& path, const std::function<void(CFile&)>& write)
{
    const std::string target = ResolveLink(WideToUtf8(path));
    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    // Until it is complete the temporary file is the owner's alone (and
    // writable even when the old file is read-only).
    const std::string temporary = CreateTemporaryBeside(target, replacing ? 0600 : 0666);
    try {
        CFile file;
        file.Open(Utf8ToWide(temporary), CFile::modeReadWrite);
        write(file);
        file.Flush();
        if (replacing)
            ::fchmod(file.Descriptor(), old.st_mode & 07777);
        file.Close();
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            CFileException::ThrowErrno(errno, path);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    SyncFolder(FolderOf(target));
}

} // namespace talvorn

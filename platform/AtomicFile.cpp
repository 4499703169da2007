#include "platform/AtomicFile.h"

#include "platform/Exception.h"
#include "platform/RegularFile.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"
#include "platform/WrittenFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <signal.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>

namespace talvorn {

namespace {

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates a new, empty file next to target whose name no other file has,
// open to read and write: nothing that stands under the name is followed.
int CreateTemporaryBeside(const std::string& target, mode_t mode, std::string& name)
{
    static std::atomic<unsigned> counter = 0;
    for (int attempt = 0;; ++attempt) {
        name = target + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            ScopedFileCalls::Next(FileCall::Create, name);
            return fd;
        }
        if (errno != EEXIST || attempt > 100) CFileException::ThrowErrno(errno, Utf8ToWide(name));
    }
}

void SyncFolder(const std::string& folder)
{
    // A folder that cannot be flushed is no reason to fail: the writes are
    // made, only their order on the device is less sure.
    if (ScopedFileCalls::Next(FileCall::Fsync, folder) != 0 || ScopedFlushesOff::Active()) return;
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
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return path;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// "tmp<pid>.<n>" after the target's name: the pid, or 0 when the name has
// another form.
pid_t TemporaryWriter(std::string_view suffix)
{
    if (!suffix.starts_with(".tmp")) return 0;
    suffix.remove_prefix(4);
    const size_t dot = suffix.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot + 1 == suffix.size()) return 0;
    const auto digits = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(suffix.substr(0, dot)) || !digits(suffix.substr(dot + 1)) || dot > 9) return 0;
    return static_cast<pid_t>(std::stol(std::string(suffix.substr(0, dot))));
}

// When the process started, in seconds since the epoch; -1 when unknown.
long long ProcessStartTime(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    // The fields after the command name (which may hold blanks): the start
    // time is the 22nd field, in clock ticks after boot.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i < 22) continue;
        std::ifstream system("/proc/stat");
        for (std::string key; system >> key;) {
            long long bootTime = 0;
            if (key == "btime" && system >> bootTime) return bootTime + std::stoll(field) / ::sysconf(_SC_CLK_TCK);
        }
    }
    return -1;
}

bool WriterIsGone(pid_t pid, const struct stat& temporary)
{
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    // The number may belong to a later process by now: one that started
    // after the file was last written did not write it.
    const long long started = ProcessStartTime(pid);
    return started > static_cast<long long>(temporary.st_mtime) + 1;
}

} // namespace

int RemoveStaleTemporaries(const std::wstring& path)
{
    const std::string target = ResolveLink(WideToUtf8(path));
    const std::string folder = FolderOf(target);
    const std::string name = target.substr(target.find_last_of('/') + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName(entry->d_name);
        if (!entryName.starts_with(name)) continue;
        const pid_t pid = TemporaryWriter(entryName.substr(name.size()));
        if (pid <= 0 || pid == ::getpid()) continue;
        const std::string file = folder + "/" + std::string(entryName);
        struct stat info { };
        if (::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && WriterIsGone(pid, info) &&
            ::unlink(file.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

std::wstring CreateTemporaryFile(const std::wstring& target)
{
    std::string name;
    ::close(CreateTemporaryBeside(WideToUtf8(target), 0600, name));
    return Utf8ToWide(name);
}

int CreateTemporaryDescriptor(const std::wstring& target, mode_t mode, std::wstring& name)
{
    std::string native;
    const int fd = CreateTemporaryBeside(WideToUtf8(target), mode, native);
    name = Utf8ToWide(native);
    return fd;
}

std::wstring FileBehindLink(const std::wstring& path) { return Utf8ToWide(ResolveLink(WideToUtf8(path))); }

void SyncFolderOf(const std::wstring& path) { SyncFolder(FolderOf(WideToUtf8(path))); }

void GiveOwnerAndMode(int fd, const struct stat& model, mode_t permissions)
{
    // The owner first: a change of owner clears the set-id bits that the
    // mode below gives back.
    if (::fchown(fd, ::geteuid() == 0 ? model.st_uid : static_cast<uid_t>(-1), model.st_gid) != 0) {
        // Not a member of that group: the file keeps the writer's group.
    }
    ::fchmod(fd, permissions);
}

void ReplaceFileAtomically(const std::wstring& path, const std::function<void(CFile&)>& write)
{
    RemoveStaleTemporaries(path);
    const std::string target = ResolveLink(WideToUtf8(path));
    // Only a regular file is ever replaced, also through a link.
    if (IsOtherThanRegularFile(Utf8ToWide(target))) throw CNotRegularFileException(path);
    // In a folder with the sticky bit another user's file cannot be renamed
    // over: refused before anything is written.
    RequireMayRenameOver(Utf8ToWide(target));
    // The new file keeps the permissions of the one it replaces.
    struct stat old { };
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    // Until it is complete the temporary file is the owner's alone (and
    // writable even when the old file is read-only).
    std::string temporary;
    const int fd = CreateTemporaryBeside(target, replacing ? 0600 : 0666, temporary);
    const std::wstring fresh = Utf8ToWide(temporary);
    CFile file;
    file.Attach(fd, fresh);
    const FileIdentity written = IdentityOfWritten(fd, fresh);
    try {
        // Written through the descriptor made: the name may be another
        // file by now in a folder others may write, and is renamed into
        // place only while it holds this one.
        write(file);
        file.Flush();
        if (replacing) GiveOwnerAndMode(file.Descriptor(), old, old.st_mode & 07777);
        file.Close();
        PlaceWrittenFile(fresh, Utf8ToWide(target), written);
    } catch (const CFileException& failure) {
        RemoveWrittenFile(fresh, written);
        // The temporary file is no name the user knows: the target is.
        if (typeid(failure) == typeid(CFileException) &&
            (failure.m_fileName == fresh || failure.m_fileName == Utf8ToWide(target)))
            throw CFileException(failure.m_cause, failure.m_osError, path);
        throw;
    } catch (...) {
        RemoveWrittenFile(fresh, written);
        throw;
    }
    SyncFolder(FolderOf(target));
}

} // namespace talvorn

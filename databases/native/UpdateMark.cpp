#include "databases/native/UpdateMark.h"

#include "core/util/PathHelpers.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

namespace {

bool Stands(const std::wstring& path)
{
    struct stat info { };
    return ::lstat(WideToUtf8(NativePath(path)).c_str(), &info) == 0;
}

void Remove(const std::wstring& path)
{
    if (::unlink(WideToUtf8(NativePath(path)).c_str()) != 0 && errno != ENOENT) CFileException::ThrowErrno(errno, path);
}

} // namespace

std::wstring UpdateMarkPath(const std::wstring& headerPath) { return headerPath + L".updating"; }

bool HasUpdateMark(const std::wstring& headerPath) { return Stands(UpdateMarkPath(headerPath)); }

void SetUpdateMark(const std::wstring& headerPath)
{
    const std::wstring path = UpdateMarkPath(headerPath);
    const int fd = ::open(WideToUtf8(NativePath(path)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // The mark is no file the user knows: the database is.
    if (fd < 0) CFileException::ThrowErrno(errno, headerPath);
    ::close(fd);
}

void ClearUpdateMark(const std::wstring& headerPath) { Remove(UpdateMarkPath(headerPath)); }

std::wstring ReplaceJournalPath(const std::wstring& headerPath) { return headerPath + L".replace-journal"; }

bool HasReplaceJournal(const std::wstring& headerPath) { return Stands(ReplaceJournalPath(headerPath)); }

void RemoveReplaceJournal(const std::wstring& headerPath) { Remove(ReplaceJournalPath(headerPath)); }

} // namespace talvorn

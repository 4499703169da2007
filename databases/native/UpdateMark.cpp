#include "databases/native/UpdateMark.h"

#include "core/util/PathHelpers.h"
#include "databases/native/WriterMarks.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

namespace {

constexpr wchar_t kMarkSuffix[] = L".updating";
constexpr wchar_t kReplaceJournalSuffix[] = L".replace-journal";

bool Stands(const std::wstring& path)
{
    struct stat info { };
    return ::lstat(WideToUtf8(NativePath(path)).c_str(), &info) == 0;
}

void Remove(const std::wstring& path)
{
    const std::string native = WideToUtf8(NativePath(path));
    if (const int injected = ScopedFileCalls::Next(FileCall::Unlink, native))
        CFileException::ThrowErrno(injected, path);
    if (::unlink(native.c_str()) != 0 && errno != ENOENT) CFileException::ThrowErrno(errno, path);
}

} // namespace

std::wstring UpdateMarkPath(const std::wstring& headerPath) { return WriterMarkBase(headerPath) + kMarkSuffix; }

bool HasUpdateMark(const std::wstring& headerPath)
{
    for (const std::wstring& base : FamilyMarkBases(headerPath)) {
        if (Stands(base + kMarkSuffix)) return true;
    }
    return HasUpdateAttribute(headerPath);
}

void SetUpdateMark(const std::wstring& headerPath)
{
    // The attribute first: a writer killed between the two leaves a mark
    // either way.
    SetUpdateAttribute(headerPath);
    const std::wstring path = UpdateMarkPath(headerPath);
    const int fd = ::open(WideToUtf8(NativePath(path)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // The mark is no file the user knows: the database is.
    if (fd < 0) {
        const int error = errno;
        ClearUpdateAttribute(headerPath);
        CFileException::ThrowErrno(error, headerPath);
    }
    ::close(fd);
}

void ClearUpdateMark(const std::wstring& headerPath)
{
    for (const std::wstring& base : FamilyMarkBases(headerPath))
        Remove(base + kMarkSuffix);
    ClearUpdateAttribute(headerPath);
}

std::wstring ReplaceJournalPath(const std::wstring& headerPath)
{
    return WriterMarkBase(headerPath) + kReplaceJournalSuffix;
}

std::vector<std::wstring> StandingReplaceJournals(const std::wstring& headerPath)
{
    std::vector<std::wstring> journals;
    for (const std::wstring& base : FamilyMarkBases(headerPath)) {
        if (Stands(base + kReplaceJournalSuffix)) journals.push_back(base + kReplaceJournalSuffix);
    }
    return journals;
}

bool HasReplaceJournal(const std::wstring& headerPath) { return !StandingReplaceJournals(headerPath).empty(); }

void RemoveReplaceJournal(const std::wstring& headerPath) { Remove(ReplaceJournalPath(headerPath)); }

void RemoveReplaceJournalAt(const std::wstring& journalPath) { Remove(journalPath); }

void RemoveStaleReplaceJournalTemporaries(const std::wstring& headerPath)
{
    for (const std::wstring& base : FamilyMarkBases(headerPath))
        RemoveStaleTemporaries(base + kReplaceJournalSuffix);
}

} // namespace talvorn

#include "databases/native/UpdateMark.h"

#include "core/util/PathHelpers.h"
#include "databases/native/NativeGameDatabase.h"
#include "databases/native/WriterMarks.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/FileWriters.h"
#include "platform/RegularFile.h"
#include "platform/SideFile.h"
#include "platform/Utf8.h"

#include <cerrno>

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

// A mark stands that a writer of the family could have left: a regular
// file of a user who may write it. A link, or a file of another user, is
// no mark: it says nothing of the family and is never acted on.
bool WritersMarkStands(const std::wstring& path, const std::wstring& headerPath)
{
    struct stat info { };
    if (::lstat(WideToUtf8(NativePath(path)).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return MayHaveWrittenFor(info.st_uid, FamilyFilePaths(headerPath));
}

void Remove(const std::wstring& path, const wchar_t* work) { RemoveSideFile(NativePath(path), work); }

} // namespace

std::wstring UpdateMarkPath(const std::wstring& headerPath) { return WriterMarkBase(headerPath) + kMarkSuffix; }

bool HasUpdateMark(const std::wstring& headerPath)
{
    for (const std::wstring& base : FamilyMarkBases(headerPath)) {
        if (WritersMarkStands(base + kMarkSuffix, headerPath)) return true;
    }
    return HasUpdateAttribute(headerPath);
}

void SetUpdateMark(const std::wstring& headerPath)
{
    // The attribute first: a writer killed between the two leaves a mark
    // either way.
    SetUpdateAttribute(headerPath);
    // Made under its own name only: a link or another user's file planted
    // there is refused, and a mark that stands (a writer killed before)
    // says the same.
    try {
        const std::wstring mark = NativePath(UpdateMarkPath(headerPath));
        if (Stands(mark) && !WritersMarkStands(mark, headerPath))
            throw CSideFileRefusedException(mark, CSideFileRefusedException::Reason::InPlaceOfMark);
        CreateSideFileExclusively(mark, NativePath(headerPath));
    } catch (const CSideFileRefusedException&) {
        ClearUpdateAttribute(headerPath);
        throw;
    } catch (const CFileException& error) {
        ClearUpdateAttribute(headerPath);
        // The mark is no file the user knows: the database is.
        CFileException::ThrowErrno(error.m_osError, headerPath);
    }
}

void ClearUpdateMark(const std::wstring& headerPath)
{
    // What another user put under a mark's name is theirs to remove.
    for (const std::wstring& base : FamilyMarkBases(headerPath))
        if (WritersMarkStands(base + kMarkSuffix, headerPath)) Remove(base + kMarkSuffix, L"update");
    ClearUpdateAttribute(headerPath);
}

std::optional<KeptUpdateMark> UpdateMarkKeptForOwner(const std::wstring& headerPath)
{
    for (const std::wstring& base : FamilyMarkBases(headerPath)) {
        const std::wstring mark = NativePath(base + kMarkSuffix);
        if (!WritersMarkStands(mark, headerPath)) continue;
        if (const std::optional<uid_t> owner = KeptForOwner(mark)) return KeptUpdateMark{mark, *owner};
    }
    return std::nullopt;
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

void RemoveReplaceJournal(const std::wstring& headerPath)
{
    Remove(ReplaceJournalPath(headerPath), L"replace of a game");
}

void RemoveReplaceJournalAt(const std::wstring& journalPath) { Remove(journalPath, L"replace of a game"); }

void RemoveStaleReplaceJournalTemporaries(const std::wstring& headerPath)
{
    for (const std::wstring& base : FamilyMarkBases(headerPath))
        RemoveStaleTemporaries(base + kReplaceJournalSuffix);
}

} // namespace talvorn

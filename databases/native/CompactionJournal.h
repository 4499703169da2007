#pragma once
// Makes a compaction of the native database one step that a killed process
// cannot leave half done. The compacted files are written beside the old
// ones ("<file>.compacting"); once every one is complete and flushed, a
// journal that lists them is renamed into place ("<header>.compact-journal")
// and only then are they renamed over the old files. Whoever opens the
// family next finishes a compaction whose journal stands, or removes the
// "*.compacting" files of one that died before its journal: the family is
// always the old one or the new one, whole. The journal is named beside the
// header's real path, where every name of the family looks (see
// WriterMarks.h).

#include "platform/Exception.h"
#include "platform/FileIdentity.h"

#include <map>

#include <string>
#include <vector>

namespace talvorn {

// The extensions of a family's files, the header's own first (it numbers
// the games).
inline constexpr const wchar_t* kFamilyExtensions[] = {L"krh", L"krp", L"krt", L"kre", L"krs", L"krc", L"krj", L"krg",
                                                       L"kra", L"cit", L"cib", L"krb", L"rb0", L"rb1", L"rb2", L"krgi"};

// Where a compaction writes the new form of a family file.
std::wstring CompactingPath(const std::wstring& target);

// The compacted files a compaction made, by their target's file name
// ("club.krg"): each is renamed into place only while its name still holds
// the file made (see WrittenFile.h).
using CompactedFiles = std::map<std::wstring, FileIdentity>;

// Makes the compaction current: writes the journal naming the targets (all
// beside the header file), then renames each "<target>.compacting" over its
// target and removes the journal. A compacted file that is no longer the
// one made (made lists them) is refused by name
// (CReplacedWhileWrittenException) before anything is renamed.
void CommitCompaction(const std::wstring& headerPath, const std::vector<std::wstring>& targets,
                      const CompactedFiles* made = nullptr);

// Before the family opens: completes a committed compaction, or removes the
// "*.compacting" files (and journal temporaries) that a killed compaction
// left. A committed compaction that cannot be completed (a folder without
// write access) raises CFileException; leftovers that cannot be removed
// stay. A journal, or a compacted file it lists, that no writer of the
// family could have written (see JournalTrust.h), or a compacted file that
// is a link or has more names, is refused by name before anything is
// renamed.
void RecoverCompaction(const std::wstring& headerPath);

// The journal of a committed compaction stands: RecoverCompaction completes
// it.
bool HasCompactionJournal(const std::wstring& headerPath);

// A compaction's journal or "*.compacting" files stand: one is under way, or
// one was killed and RecoverCompaction has work to do.
bool HasCompactionLeftovers(const std::wstring& headerPath);

// Removes the compacting files of the targets, for a compaction that failed
// before its commit.
void DiscardCompaction(const std::vector<std::wstring>& targets);

// A committed compaction whose renames failed and failed again: the family
// is whole again once the next open completes it.
class CUnfinishedCompactionException : public CFileException {
public:
    CUnfinishedCompactionException(std::wstring headerPath, int error, std::wstring failure)
        : CFileException(genericException, error, std::move(headerPath)), m_failure(std::move(failure))
    { }
    // "club.krh: the compaction could not be completed (club.krg:
    // Input/output error); the next open of the database completes it"
    std::wstring GetMessageText() const override;

    std::wstring m_failure;
};

} // namespace talvorn

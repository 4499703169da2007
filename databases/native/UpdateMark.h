#pragma once
// Marks a native family while an append, a replace or a bulk append writes
// it: "<header>.updating" stands from before the first write until the last
// one is done. The writes touch several files (names, cross index, records,
// counts), so a killed writer leaves a family whose name trees, name counts
// and cross index may not agree with its records; the mark tells the next
// open to rebuild them from the records (see CNativeGameDatabase::Open).
// "<header>" is the header's real path, and the header's attribute stands
// beside the mark, so that every name of the family finds it (see
// WriterMarks.h).

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace talvorn {

// Where this writer's mark stands.
std::wstring UpdateMarkPath(const std::wstring& headerPath);
// A mark (or the header's attribute) stands, wherever a writer of the family
// left it.
bool HasUpdateMark(const std::wstring& headerPath);
// Both raise CFileException when the folder refuses; clearing removes every
// mark of the family and the attribute.
void SetUpdateMark(const std::wstring& headerPath);
void ClearUpdateMark(const std::wstring& headerPath);
// A mark that stands and that this user may not remove (another user's, in
// a folder with the sticky bit), and its owner: whoever opens the family
// can rebuild what it promises but cannot clear it.
struct KeptUpdateMark {
    std::wstring path;
    uid_t owner;
};
std::optional<KeptUpdateMark> UpdateMarkKeptForOwner(const std::wstring& headerPath);

// A replace of a game is written first as a redo journal,
// "<header>.replace-journal", which stands (whole, for it is renamed into
// place) from before the replace's first change to the game data,
// annotations and header files until its last; whoever opens the family
// next applies it again (see CNativeGameDatabase::Open).
std::wstring ReplaceJournalPath(const std::wstring& headerPath);
// The replace journals that stand, wherever a writer of the family left
// them.
std::vector<std::wstring> StandingReplaceJournals(const std::wstring& headerPath);
bool HasReplaceJournal(const std::wstring& headerPath);
// Removes this writer's journal.
void RemoveReplaceJournal(const std::wstring& headerPath);
// Removes the journal at journalPath (one StandingReplaceJournals named).
void RemoveReplaceJournalAt(const std::wstring& journalPath);
// Removes what writers that died while writing a journal left of it.
void RemoveStaleReplaceJournalTemporaries(const std::wstring& headerPath);

} // namespace talvorn

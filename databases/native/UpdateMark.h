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
// What a mark says of its update, so that the next open can tell in words
// what became of it and take back what a deletion marked: the kind of
// update, the game count before it, the game it replaced, the games a
// deletion marked deleted. A mark of an earlier version is empty and says
// nothing.
struct UpdateMarkFacts {
    enum class Kind { Unknown, Import, Save, Replace, Delete, Text };
    Kind kind = Kind::Unknown;
    int gamesBefore = -1;
    int game = -1;
    std::vector<int> marked;
    bool operator==(const UpdateMarkFacts&) const = default;
};
// Makes the mark with the facts in it and puts both the mark and its name
// on the device, so that it stands before the update's first change. Both
// raise CFileException when the folder refuses; clearing removes every mark
// of the family and the attribute.
void SetUpdateMark(const std::wstring& headerPath, const UpdateMarkFacts& facts = {});
void ClearUpdateMark(const std::wstring& headerPath);
// The facts of the mark that stands; none when no mark stands, it is empty
// or it is not whole. Only a mark that a writer of the family could have
// written is read, and a deletion's list only when every game it names is
// one of the `games` the family holds: a file of a user who may not write
// the family that alone stands where the mark goes, or a list naming other
// games, is refused by
// name with its owner (CRefusedJournalException) before anything is
// changed. A link where the mark goes is never read.
std::optional<UpdateMarkFacts> ReadUpdateMarkFacts(const std::wstring& headerPath, int games);
// The bytes of a mark with the facts, and the facts of such bytes.
std::string EncodeUpdateMarkFacts(const UpdateMarkFacts& facts);
std::optional<UpdateMarkFacts> DecodeUpdateMarkFacts(const std::string& text);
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

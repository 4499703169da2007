#pragma once
// An import whose caller brings the position index up to date after the
// games are stored (dbtool) can be killed in that last step, after the
// import is done: a person who sees no word of it would run the import
// again and store every game twice. So the import leaves a note beside the
// family ("<header>.import-index", named beside the header's real path as
// the update mark is) before its commit, with the game counts before and
// after it; the caller removes it once the index work is over, and so does
// every writer of the index that finishes. An open that finds it says the
// import's games are stored while the index does not list them. A note
// whose import was undone (the family holds fewer games than it names) is
// stale and goes with the repair of that import.

#include <optional>
#include <string>

namespace talvorn {

struct ImportIndexNote {
    int gamesBefore = 0;
    int gamesAfter = 0;
};

std::wstring ImportIndexNotePath(const std::wstring& headerPath);
// Writes the note and puts it and its name on the device; CFileException
// when it cannot be written.
void WriteImportIndexNote(const std::wstring& headerPath, int gamesBefore, int gamesAfter);
// The note that stands, or none (also for one that makes no sense, and for
// a file that a user who may not write the family put under its name).
std::optional<ImportIndexNote> ReadImportIndexNote(const std::wstring& headerPath);
// Removes the note; one that cannot be removed stays.
void RemoveImportIndexNote(const std::wstring& headerPath);

} // namespace talvorn

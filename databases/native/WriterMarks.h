#pragma once
// Where the writers of a native family leave their update mark and
// journals (see UpdateMark.h and CompactionJournal.h), so that whoever
// reaches the family, through whatever name, finds what a killed writer
// left:
//
// - A writer names them beside the header's real path ("<real>.updating"),
//   every symbolic link and linked folder on the way followed, as the
//   family's lock is: every name that links make meets them there.
// - While an update is under way the header file carries an attribute
//   naming that real path. Hard links and bind mounts of the header are
//   other real paths, but they share the file and so the attribute: through
//   them the mark is seen and the journals are found. A file system that
//   keeps no attributes keeps the named marks alone.
// - Versions before these rules named them beside the name they were
//   given; where that is another place (a header reached through a symbolic
//   link of its own), it is looked at too.
//
// The position index's writer follows the same rules for the journal of an
// update in place, with the key table in the header's place and an
// attribute of its own (kIndexJournalAttributeName), which the family's
// repairs do not read.

#include <string>
#include <vector>

namespace talvorn {

// The header's attribute: the real path a writer named its marks by.
inline constexpr char kUpdateAttributeName[] = "user.talvorn.update";
// The key table's attribute while an update of the position index in place
// stands: the real path its journal is named by.
inline constexpr char kIndexJournalAttributeName[] = "user.talvorn.index";

// Where a writer names its marks and journals: the header's real path.
std::wstring WriterMarkBase(const std::wstring& headerPath);

// The places symbolic links make: the writer's base, then the given name
// when the header is reached through a link of its own. What a compaction
// leaves stands at one of them (it refuses hard links).
std::vector<std::wstring> LinkedMarkBases(const std::wstring& headerPath);

// Every place a writer of the family may have left marks and journals: the
// linked places, then the one the header's attribute names when it is
// another name of the same file.
std::vector<std::wstring> FamilyMarkBases(const std::wstring& headerPath, const char* attribute = kUpdateAttributeName);

// The header's attribute: set (where the file system keeps one; a failure
// leaves the named mark alone) by a writer that marks the family, cleared
// with its mark. Standing, an update through some name of the family was
// interrupted.
void SetUpdateAttribute(const std::wstring& headerPath, const char* attribute = kUpdateAttributeName);
bool HasUpdateAttribute(const std::wstring& headerPath, const char* attribute = kUpdateAttributeName);
void ClearUpdateAttribute(const std::wstring& headerPath, const char* attribute = kUpdateAttributeName);

} // namespace talvorn

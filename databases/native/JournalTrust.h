#pragma once
// A journal or mark beside a native family changes the family when it is
// applied, so it is applied only when a writer of the family could have
// written it: its owner is root, the owner of the family's header, or a
// user who may write every file of the family. In a folder that other users
// may write, anyone may put a file under a journal's name; one of a user
// who may not write the family is refused by name with its owner, and the
// family is left as it is.

#include "databases/native/DamagedFileException.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace talvorn {

class CRefusedJournalException : public CDamagedFileException {
public:
    // what: what is wrong with it, after its name ("names bytes past the
    // end of club.krg"); remedy: a sentence that follows, or none.
    CRefusedJournalException(std::wstring path, uid_t owner, std::wstring what, std::wstring remedy = {});
    // "/club/club.krh.replace-journal is the user chess2's, who may not
    // write the database's files (...): it is not applied, and the
    // database is left as it is. Removing it lets the database open."
    std::wstring GetMessageText() const override;

    uid_t m_owner;
    std::wstring m_remedy;
};

// The owner of the open file; CFileException naming path when it cannot be
// examined.
uid_t OwnerOfOpenFile(int fd, const std::wstring& path);

// Throws CRefusedJournalException unless the journal or mark open at fd
// could have been written by a writer of the family of headerPath.
void RequireWrittenByFamilyWriter(int fd, const std::wstring& path, const std::wstring& headerPath);

// The same for a journal of other files than a native family's (a PGN
// file's undo journal): its owner is root, the first file's owner, or a user
// who may write every one of the files.
void RequireWrittenByWriterOf(int fd, const std::wstring& path, const std::vector<std::wstring>& files);

// Refuses a journal or mark of owner's that names bytes outside a file as
// it is: "/club/club.pgn.undo (the user chess2's) names bytes outside
// /club/club.pgn (1184 bytes)".
[[noreturn]] void RefuseBytesOutside(const std::wstring& path, uid_t owner, const std::wstring& file, uint64_t length);

// The same for one that names games the database does not hold.
[[noreturn]] void RefuseGamesOutside(const std::wstring& path, uid_t owner, int games);

// The same for a file that is not open: one that stands at path (never
// followed) must be a regular file with one name, too.
void RequireFamilyWritersFile(const std::wstring& path, const std::wstring& headerPath);

} // namespace talvorn

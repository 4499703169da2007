#pragma once
// Files beside a database: its indexes, journals, update marks, temporary and
// compaction files. They belong to every user who may write the database and
// to nobody else, and a folder other users may write may hold anything under
// their names, so:
// - each is made under a fresh name (O_CREAT|O_EXCL|O_NOFOLLOW: nothing that
//   stands there is followed or truncated), takes the database's permission
//   bits and group (as its lock file does, whatever the writer's umask) and
//   is renamed into place;
// - one that stands is opened only when it is a regular file with one name,
//   never through a symbolic link, and (for root, whom no permission stops)
//   only when it belongs to root or to the database's owner.
// Such a name refused is told with CSideFileRefusedException, which names it.

#include "platform/Exception.h"
#include "platform/File.h"
#include "platform/FileIdentity.h"

#include <functional>
#include <string>
#include <sys/stat.h>

namespace talvorn {

class CSideFileRefusedException : public CFileException {
public:
    // InPlaceOfMark: a file (or link) of a user who may not write the
    // database stands where a writer puts its mark or journal.
    enum class Reason { SymbolicLink, NotRegular, SeveralNames, OtherOwner, StandsInTheWay, InPlaceOfMark };
    CSideFileRefusedException(std::wstring path, Reason reason, uid_t owner = 0);
    // "/data/club.pgi is a symbolic link: a database and the files beside
    // it are never written through one. Nothing was written into it. The
    // link is the user chess2's, and removing it lets the work go on."
    std::wstring GetMessageText() const override;

    Reason m_reason;
    uid_t m_owner;
    bool m_link = false;
};

// A journal or mark that stands but that this user may not read: it is
// never taken as absent, the database stays as it is, and the user is told
// whose it is and what completes it.
class CUnreadableSideFileException : public CFileException {
public:
    // work: what the file's owner began ("compaction"); removing: the file
    // was to be removed (a sticky folder keeps it for its owner).
    CUnreadableSideFileException(std::wstring path, int error, uid_t owner, std::wstring work, bool removing = false);
    // "club.krh.compact-journal belongs to the user chess2 and cannot be
    // read: the compaction chess2 began is finished when chess2 or an
    // administrator opens the database"
    std::wstring GetMessageText() const override;

    uid_t m_owner;
    std::wstring m_work;
    bool m_removing;
};

// Removes a mark or journal of the database; one that stands after a
// refusal (another user's in a sticky folder) raises
// CUnreadableSideFileException with removing set.
void RemoveSideFile(const std::wstring& path, const std::wstring& work);

// Opens a journal that a writer of the database left, to read, never
// through a link: false when none stands; CUnreadableSideFileException when
// one stands that this user may not read (work as there).
bool OpenJournalToRead(CFile& file, const std::wstring& path, const std::wstring& work);

// The permission bits of a file beside a database whose mode is `database`:
// the database's, readable by every class of users that may write it.
mode_t SideFileMode(mode_t database);

// Gives the open file the database's group (and, made by root, its owner)
// and SideFileMode's bits. Nothing happens when the database is not there
// yet: a database made now gets the same umask.
void ShareLikeDatabase(int fd, const std::wstring& database);

// The login name of a user, or "user <uid>" for one without a name.
std::wstring UserName(uid_t uid);

// A new file beside `target` (named "<target>.tmp<pid>.<n>", so that
// RemoveStaleTemporaries finds what a killed writer left), open to read and
// write and shared like `database`. Place renames it over target; a side
// file not placed is removed when this ends.
class CSideFile {
public:
    CSideFile(const std::wstring& target, const std::wstring& database);
    ~CSideFile();
    CSideFile(const CSideFile&) = delete;
    CSideFile& operator=(const CSideFile&) = delete;

    CFile& File() { return m_file; }
    const std::wstring& FreshPath() const { return m_fresh; }
    const FileIdentity& Identity() const { return m_written; }
    // Flushes and closes the file and renames it over the target (a link
    // that stands there is replaced, never followed), while its fresh name
    // still holds it (see WrittenFile.h). A failure is told as one of the
    // target.
    void Place();

private:
    std::wstring m_target;
    std::wstring m_fresh;
    CFile m_file;
    FileIdentity m_written;
    bool m_placed = false;
};

// Replaces the side file target as a whole through a CSideFile: what a
// killed writer left of one is removed first, write fills it, and it is
// renamed into place. A failure is told as one of target. Returns the
// identity of the file placed, so that the writer can tell it from
// another one put under its name later.
FileIdentity ReplaceSideFile(const std::wstring& target, const std::wstring& database,
                             const std::function<void(CFile&)>& write);

// Makes the file at path itself, empty, with O_CREAT|O_EXCL|O_NOFOLLOW and
// shared like database, for a mark whose presence is all it says. False
// when something stands there already; that something must be a regular
// file, else CSideFileRefusedException. Other failures throw CFileException.
// With made, the file made stays open to read and write there (the caller
// closes it): it is written through that descriptor, never reopened by a
// name another user may fill meanwhile.
bool CreateSideFileExclusively(const std::wstring& path, const std::wstring& database, int* made = nullptr);

// CreateSideFileExclusively for a name the writer has just cleared (a
// compacted file): whatever stands there now another program put or left
// there, and is refused by name (CSideFileRefusedException: a link, a file
// with more names, another user's file).
void CreateFreshSideFile(const std::wstring& path, const std::wstring& database, int* made = nullptr);

// Opens a side file that stands (never through a link; see above) with the
// CFile flags given, without modeCreate; false with *error set when there
// is none or it cannot be opened. A refused name throws
// CSideFileRefusedException.
bool OpenSideFile(CFile& file, const std::wstring& path, const std::wstring& database, unsigned flags,
                  int* error = nullptr);

// Throws CSideFileRefusedException when the name holds a symbolic link or
// anything but a regular file: a name the writer will open or replace.
void RequireNoLinkAt(const std::wstring& path);

// The name a database given as path is opened by: the path itself, or,
// when it is a symbolic link, the file it leads to now. A link is followed
// to write only when the user who runs the program made it, or whoever
// owns its folder did, or nobody else may write that folder (the rule the
// system applies to links in folders everyone may write): a link another
// user put in a shared folder, where the database was, would lead this
// user's writes into a file of their own. Such a link raises
// CSideFileRefusedException when toWrite; read, it is followed.
std::wstring FollowGivenLink(const std::wstring& path, bool toWrite);

} // namespace talvorn

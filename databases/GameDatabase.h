#pragma once
// The one interface to every store of games: the native database family, a
// PGN file with its offset index, the online database. Callers read and write
// games by number (0 .. GetGameCount() - 1, -1 none), ask for name lists, run
// header searches and sort the lists they return.

#include "core/chess/Game.h"
#include "core/chess/GameHeader.h"
#include "core/util/ProgressSink.h"
#include "databases/GameIndexList.h"
#include "platform/Exception.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace talvorn {

class CHeaderSearchMask;

// A text record: a document stored among the games.
struct CDatabaseText {
    std::wstring m_title;
    std::vector<uint8_t> m_document;
};

// Three-way comparison of two headers: negative, zero or positive.
using HeaderCompareFn = int (*)(const CGameHeader&, const CGameHeader&);

// Columns of the games list.
enum GameListColumn : int {
    kColumnNumber = 0,
    kColumnWhite = 1,
    kColumnWhiteElo = 2,
    kColumnBlack = 3,
    kColumnBlackElo = 4,
    kColumnResult = 5,
    kColumnEvent = 6,
    kColumnSite = 7,
    kColumnRound = 8,
    kColumnDate = 9,
    kColumnYear = 10,
    kColumnEco = 11,
    kColumnMedals = 12,
    kColumnWhiteTeam = 13,
    kColumnBlackTeam = 14,
};

// Capability kinds of HasCapability.
enum DatabaseCapability : int {
    kCapabilityDeletionMarks = 0, // games carry a deletion mark and Compact removes them
    kCapabilityOnline = 1,
    kCapabilityLocalFile = 2,
};

// What CheckForOutsideChanges found.
enum class OutsideChange {
    None,       // the files are as this database last read or wrote them
    GamesAdded, // another writer appended games, which are read now
    ReadAgain,  // the files were replaced or rewritten and were read again
};

// A write meant for a game or place of the files as they were read, refused
// because another program has replaced or rewritten them since: the database
// has read them again, and the caller's game numbers no longer hold.
class CDatabaseChangedException : public CException {
public:
    explicit CDatabaseChangedException(std::wstring path) : m_path(std::move(path)) { }
    std::wstring GetMessageText() const override;

private:
    std::wstring m_path;
};

class CGameDatabase {
public:
    virtual ~CGameDatabase() = default;

    // Games and text records together.
    virtual int GetGameCount() = 0;
    virtual void GetTextTitle(std::wstring& title, int number);
    virtual void ReadHeader(CGameHeader& header, int number) = 0;
    virtual void ReadGame(CGame& game, int number) = 0;
    // Returns the new game's number.
    virtual int AppendGame(const CGame& game) = 0;
    virtual void ReplaceGame(const CGame& game, int number) = 0;
    virtual void ReplaceHeader(const CGameHeader& header, int number) = 0;
    // A database with deletion marks toggles the mark and keeps the count.
    virtual void DeleteGame(int number) = 0;
    virtual void GetPlayerNames(std::vector<std::wstring>& names) = 0;
    virtual void GetEventNames(std::vector<std::wstring>& names) = 0;
    virtual void GetSiteNames(std::vector<std::wstring>& names) = 0;
    virtual std::unique_ptr<CGameIndexList> Search(const CHeaderSearchMask& mask) = 0;
    // A sorted copy of the list; see SortGameList.
    virtual std::unique_ptr<CGameIndexList> SortList(const CGameIndexList& list, HeaderCompareFn compare);
    virtual std::unique_ptr<CGameIndexList> SortListByColumn(const CGameIndexList& list, int column, bool ascending);
    virtual bool IsTextRecord(int number);
    virtual void ReadText(CDatabaseText& text, int number);
    // The query's White name carries the title looked for.
    virtual std::unique_ptr<CGameIndexList> FindText(const CHeaderSearchMask& query);
    virtual bool IsReadOnly() = 0;
    // Whether the database may be written is decided anew from its files as
    // they are now: another user may have given or taken write access since
    // it was opened. One that may now be written is opened for writing, one
    // that may not any more is read-only from now on. The databases do the
    // same before each write. The default has nothing to decide.
    virtual void RecheckWritable() { }
    // Why the database cannot be written and what would let it be, as a
    // message; by default ReadOnlyDatabaseMessage's.
    virtual std::wstring DescribeReadOnly();
    // Last change of the database's files, in seconds since 1970.
    virtual int64_t GetModificationTime() = 0;
    virtual bool HasCapability(int kind) = 0;
    // Removes the games marked deleted; removedNumbers (emptied first) gets
    // their numbers in ascending order. The default does nothing.
    virtual void Compact(std::vector<int>& removedNumbers, CProgressSink* progress);
    // A database that refuses to compact over damage it noted (raising
    // CDamageNotedException) compacts all the same once this allows it. The
    // default has nothing to allow.
    virtual void AllowCompactingDamage(bool) { }
    virtual std::wstring GetPath() = 0;
    // What writing the game into this database would change of it, in
    // sentences for the user (tags it has no place for, names it writes in
    // other letters); empty when the game is kept as it is, as by default.
    virtual std::wstring DescribeChangesOnWrite(const CGame&) { return {}; }

    // Other programs write the same files. This brings the database up to
    // date with them: games another writer added are read on; files replaced
    // or rewritten are read again, and the generation below moves on, since
    // game numbers taken before then may name other games now. Every write
    // does it first, under the write lock. The default has no files.
    virtual OutsideChange CheckForOutsideChanges() { return OutsideChange::None; }
    // Moves on each time the database is read again after another program
    // replaced or rewrote its files.
    virtual uint64_t GetContentGeneration() { return 0; }
};

// Sorts a copy of list by compare through database's headers. Headers are
// read through a direct-mapped cache of min(count, 4096) slots (the slot of
// game g is g mod size), so the cache never holds more than 4096 headers.
// Equal keys keep ascending game numbers whatever the comparator's direction.
std::unique_ptr<CGameNumberArray> SortGameList(CGameDatabase& database, const CGameIndexList& list,
                                               HeaderCompareFn compare);

// MoveOwningPointer for databases.
void TransferDatabaseOwnership(std::unique_ptr<CGameDatabase>& target, std::unique_ptr<CGameDatabase>& source);
// Closes and frees the held database.
void ReleaseGameDatabase(std::unique_ptr<CGameDatabase>& database);

// What a writer says of a database this user may only read: "club.krh is
// read-only: nothing can be written into it."
std::wstring ReadOnlyDatabaseMessage(const std::wstring& path);
// The same with the reason the files give, and what would let this user
// write them: "club.krh is read-only: its files are the user secretary's,
// and the group club may only read them; secretary or an administrator can
// let the group write them (chmod g+w)." Without a reason found, as above.
std::wstring ReadOnlyDatabaseMessage(const std::wstring& path, const std::vector<std::wstring>& files);

// A write into a database that this user may not write (any more): its
// message says why and what to do (see ReadOnlyDatabaseMessage).
class CReadOnlyDatabaseException : public CFileException {
public:
    CReadOnlyDatabaseException(std::wstring path, std::wstring message)
        : CFileException(accessDenied, EACCES, std::move(path)), m_message(std::move(message))
    { }
    std::wstring GetMessageText() const override { return m_message; }

    std::wstring m_message;
};

} // namespace talvorn

#pragma once
// A plain PGN text file as a game database. Games stay text; the offset index
// beside it (same name, extension "pgi") gives random access. The index is
// checked on every open and rebuilt from the text when it doesn't fit.
// Writes that change the file's length go through a new file renamed over
// the old one, so a crash or a full disk never destroys the games behind the
// edit; the index follows right after. A file in a single-byte code page
// that is to take a game with letters the page lacks is rewritten in UTF-8
// the same way, with the game, so that it keeps every letter. Appends and
// writes in place are transactions (see PgnWriteJournal.h): a save, or an
// import as a whole, that fails (a full disk) is cut back, and one that a
// kill or a power cut interrupts is cut back by the next writer's open,
// which says so; so no part of a game, nor of an import, stays behind.
//
// Other programs write PGN files too. Every write holds the database's write
// lock and first compares the file with the one this object read: games
// appended since are read on, a file replaced or rewritten is read again,
// and a write meant for a game of the old file is refused.

#include "core/pgn/PgnReader.h"
#include "core/util/TextFile.h"
#include "databases/ColumnSortKeys.h"
#include "databases/GameDatabase.h"
#include "databases/pgn/OffsetTableFile.h"
#include "databases/pgn/PgnWriteJournal.h"
#include "platform/FileIdentity.h"
#include "platform/FileWriteLock.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

class CPGNGameDatabase : public CGameDatabase {
public:
    CPGNGameDatabase();
    ~CPGNGameDatabase() override;

    // Opens (create: creating a missing file, which starts with the UTF-8
    // mark) and checks or rebuilds the index. Failures raise CFileException;
    // a file whose games reach past what 32-bit offsets hold is refused.
    void Open(const std::wstring& path, bool create, bool readOnly);

    int GetGameCount() override { return m_index.GetGameCount(); }
    void ReadHeader(CGameHeader& header, int number) override;
    // A damaged game is read up to its first move that cannot be read.
    void ReadGame(CGame& game, int number) override;
    // The same, and the first move that could not be read (nothing when the
    // whole game was read).
    std::optional<PgnUnreadMove> ReadGameUpToDamage(CGame& game, int number);
    int AppendGame(const CGame& game) override;
    // An import's appends: the database's lock is taken, and what others
    // wrote followed, once for all of them, and the file's state remembered
    // at the end. They are one transaction: an append that fails takes the
    // import's other games back too (but those stored with a rewrite of the
    // file in UTF-8: ImportGamesKept), and EndBulkAppend commits them.
    void BeginBulkAppend();
    void EndBulkAppend();
    // The games of this import that a failure part way does not take back.
    int ImportGamesKept() const { return m_importKept; }
    void ReplaceGame(const CGame& game, int number) override;
    void ReplaceHeader(const CGameHeader& header, int number) override;
    void DeleteGame(int number) override;
    // Removes the games (numbers as they are before the call) by one new
    // file: a write that fails leaves every game.
    void DeleteGames(const std::vector<int>& numbers);
    void GetPlayerNames(std::vector<std::wstring>& names) override;
    void GetEventNames(std::vector<std::wstring>& names) override;
    void GetSiteNames(std::vector<std::wstring>& names) override;
    std::unique_ptr<CGameIndexList> Search(const CHeaderSearchMask& mask) override;
    // Sorts by keys read for all games in one scan and kept until the next
    // write, so each further column or direction costs only the sort.
    std::unique_ptr<CGameIndexList> SortListByColumn(const CGameIndexList& list, int column, bool ascending) override;
    bool IsReadOnly() override { return m_readOnly || m_index.IsReadOnly(); }
    void RecheckWritable() override;
    std::wstring DescribeReadOnly() override;
    int64_t GetModificationTime() override;
    bool HasCapability(int kind) override { return kind == kCapabilityLocalFile; }
    std::wstring GetPath() override { return m_path; }
    // Says when writing the game rewrites the file in UTF-8 (ConvertedFrom).
    std::wstring DescribeChangesOnWrite(const CGame& game) override;
    OutsideChange CheckForOutsideChanges() override;
    uint64_t GetContentGeneration() override { return m_generation; }

    // The decoded text of game k.
    std::wstring ReadGameText(int number);
    // Runs perGame on every game in ascending order, reading many games per
    // read; perGame returns false to stop.
    void ScanGames(const std::function<bool(int, std::wstring_view)>& perGame);
    // True when the index had to be rebuilt on open.
    bool WasRebuilt() const { return m_rebuilt; }
    // True when the index couldn't be kept on disk.
    bool IndexInMemory() const { return m_index.InMemory(); }
    // Why the index file could not be used although the lock was had (the
    // index lives in memory and is rebuilt at every open), or empty.
    const std::wstring& IndexNote() const { return m_indexNote; }
    // What the open found of a write that was interrupted and what became
    // of it, each text once; returns the notes not taken before.
    std::vector<std::wstring> TakeNotes();
    // Said of a file this object made that only its maker may read in a
    // folder others share (see DescribePrivateNewFile), or empty.
    const std::wstring& SharingNote() const { return m_sharingNote; }
    const std::wstring& GetIndexPath() const { return m_indexPath; }
    // The single-byte code page this object's writes rewrote the file from
    // in UTF-8 (PgnTextConversion.h), to keep letters of a game it lacked.
    std::optional<unsigned> ConvertedFrom() const { return m_convertedFrom; }

protected:
    // The PGN file's object; tests substitute one that counts reads.
    virtual std::unique_ptr<CFile> CreateTextFile() { return std::make_unique<CFile>(); }

private:
    bool IsIndexConsistent();
    // Whether the first game the text holds starts at offset first.
    bool FirstGameStartsAt(uint64_t first, int unit, bool bigEndian);
    // Indexes the text from game firstGame's start on: the whole file from 0.
    void RebuildIndex(int firstGame = 0);
    // RebuildIndex, in memory when the index file can't be written.
    void RebuildIndexAnyway(int firstGame = 0);
    // After a failed open that made the file: removes it while it holds no
    // more than its mark, and the index file with withIndex.
    void RemoveMadeFiles(bool withIndex);
    // The file as this object now knows it, to tell later changes by others.
    void RememberFileState();
    // Reads the file the path names again: reopened when it was replaced.
    void ReadAgain(bool reopen);
    // CheckForOutsideChanges with the write lock held (locked), or where no
    // lock can be had.
    OutsideChange FollowOutsideChanges(bool locked = true);
    // FollowOutsideChanges for a write at a game's place: refused when the
    // file had to be read again.
    void RefuseIfReadAgain();
    // Puts the file and the index back as they were before a failed append.
    void UndoAppend(int count, uint64_t length, uint32_t endEntry);
    // With the write lock held (locked): undoes what a writer that was
    // killed left (see PgnWriteJournal.h) where this user may write the
    // file, and says so; else reads the file only up to its old length.
    void FinishInterruptedWrite(bool locked);
    // The bytes of the file that hold games to read: all of them, or those
    // before a write in progress or interrupted.
    uint64_t ReadableLength() const;
    // Puts the journal of a write on the device before its first change.
    void BeginJournal(PgnWriteJournal journal);
    // The write is done: the file and the index on the device, then the
    // journal removed.
    void CommitJournal();
    // A write failed: the file and the index as the journal found them, and
    // the journal removed.
    void RollBackJournal();
    // Before a rewrite of the whole file: the index on disk holds no games
    // until IndexBackOnDisk, so that an open after a power cut between the
    // two reads the games again rather than trust a half written index.
    void SetIndexAsideOnDisk();
    void IndexBackOnDisk();
    // Reads the bytes of game k.
    std::string ReadGameBytes(int number);
    // The file's code page, 0 resolved to the page it stands for.
    unsigned GetFileCodePage() const;
    // Whether the text holds letters the file's code page lacks, so that it
    // can only be written into the file once the file is in UTF-8.
    bool NeedsUtf8(std::wstring_view text) const;
    // Rewrites the file in UTF-8 with [offset, offset + oldLength) replaced
    // by the text, then indexes it again.
    void ConvertSplicing(uint64_t offset, uint64_t oldLength, std::wstring_view text);
    // Game `number`'s stored text becomes `text`, in UTF-8 when the file's
    // code page lacks its letters.
    void WriteGameText(int number, std::wstring_view text);
    // The line breaks the text before offset needs to end with an empty line.
    std::string MissingSeparator(uint64_t end);
    // Replaces [offset, offset + oldLength) of the file (game `number`'s
    // text) by bytes: in place when the length stays, else through a new
    // file renamed over the old.
    void ReplaceBytes(int number, uint64_t offset, uint64_t oldLength, std::string_view bytes);
    // The file becomes what write writes, by a new file renamed over it
    // (see ReplaceFileAtomically), and is opened again.
    void RewriteFile(const std::function<void(CFile&)>& write);
    // Game `number`'s stored text becomes `bytes`; the index follows.
    void ReplaceGameText(int number, std::string_view bytes);
    void ReplaceHeaderLocked(const CGameHeader& header, int number);
    // Decides whether the file may be written now (RecheckWritable) and
    // refuses a write with CReadOnlyDatabaseException when it may not.
    void CheckWritable();
    // The text file opened anew by its name with the flags given; opened
    // to be written, never through a symbolic link. OpenTextFileInto opens
    // it into the object given (which the text reader may point at).
    std::unique_ptr<CFile> OpenTextFile(unsigned flags);
    void OpenTextFileInto(CFile& file, unsigned flags);
    void CheckNumber(int number);
    void CheckOffsetLimit(uint64_t end, int entries) const;
    // After a write: the name lists and the sort keys no longer hold.
    void ClearNameCaches();
    void CollectNames(std::vector<std::wstring>& cache, std::initializer_list<std::wstring_view> tags,
                      std::vector<std::wstring>& names);

    std::wstring m_path;
    // The file's own name: the path given, or the file its own symbolic
    // link led to when the database was opened.
    std::wstring m_openPath;
    std::wstring m_indexPath;
    std::wstring m_indexNote;
    std::wstring m_sharingNote;
    bool m_readOnlyAsked = false;
    unsigned m_openFlags = 0;
    bool m_readOnly = false;
    int m_readOnlyError = 0; // why m_readOnly: EACCES, EROFS
    FileIdentity m_readState;
    uint64_t m_readFingerprint = 0; // of the last bytes that were read
    uint64_t m_generation = 0;
    bool m_rebuilt = false;
    std::optional<unsigned> m_convertedFrom;
    COffsetTableFile m_index;
    std::unique_ptr<CFile> m_file;
    std::unique_ptr<CFileWriteLock> m_bulkLock;
    // The journal of the write in progress, and the index's end entry
    // before it.
    std::optional<PgnWriteJournal> m_journal;
    uint32_t m_journalEndEntry = 0;
    int m_importKept = 0;
    int m_importStart = 0;
    // What a reader reads of a file that a write is at work on, or that an
    // interrupted write left which this user may not undo.
    std::optional<uint64_t> m_readLimit;
    std::vector<std::wstring> m_notes;
    size_t m_notesTaken = 0;
    CTextFile m_text;
    std::vector<std::wstring> m_players;
    std::vector<std::wstring> m_events;
    std::vector<std::wstring> m_sites;
    // Ranks of the columns sorted by so far, each read on its first sort.
    std::array<std::unique_ptr<CColumnSortKeys>, CColumnSortKeys::kColumns> m_sortKeys;
};

// Reads game `number` of the database; only a PGN database holds game texts
// that can be damaged: its game comes up to the first move that could not be
// read, which is returned.
std::optional<PgnUnreadMove> ReadGameUpToDamage(CGameDatabase& database, CGame& game, int number);

// The PGN tag names a mask's header criteria read.
std::vector<std::wstring> GetRequiredPgnTags(const CHeaderSearchMask& mask);

} // namespace talvorn

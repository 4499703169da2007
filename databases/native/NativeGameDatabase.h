#pragma once
// The game database of the program's own storage format: a family of files
// sharing one base name (header "krh", game data "krg", annotations "kra",
// name files "krp", "krt", "kre", "krs", "krc", team index "krj", cross index
// "cit"/"cib", position index "rb0"-"rb2", booster "krb", game index "krgi").
// Game number n is record n of the header file.
//
// Other programs write the family too (the tools, a second window). Every
// write holds the family's write lock (CFileWriteLock on the header file's
// path) and first compares the files with the ones this object read: a
// family another writer appended to or changed in place is read again and
// its games keep their numbers; one replaced by rename (a compaction), cut
// short or copied over is read again too, and a write meant for a game of
// the old family is refused (see NativeSharedFamily.cpp).

#include "databases/GameDatabase.h"
#include "databases/native/BlockFile.h"
#include "databases/native/CrossIndex.h"
#include "databases/native/IndexFiles.h"
#include "databases/native/NameFiles.h"
#include "databases/native/NativeDataFile.h"
#include "databases/native/NativeHeaderFile.h"
#include "databases/native/PlayerNameMatch.h"
#include "databases/native/PositionIndexFile.h"
#include "databases/native/PreparedGame.h"
#include "databases/native/SearchBooster.h"
#include "databases/native/UpdateMark.h"
#include "platform/FileIdentity.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace talvorn {

class CFileWriteLock;

// The path of a family member: an existing sibling whose extension matches
// case-insensitively, else the path with the lower-case extension. The
// siblings are those of the header's real path when the header is a
// symbolic link: a link to the header alone reaches the whole family.
std::wstring FindFamilyFile(const std::wstring& headerPath, const std::wstring& extension);
// Every file of the family, each as FindFamilyFile names it.
std::vector<std::wstring> FamilyFilePaths(const std::wstring& headerPath);
// What a writer leaves beside the family while it works, and an
// interrupted one for good: the update mark, a replace or compaction
// journal, compacting files.
bool HasWriterLeftovers(const std::wstring& headerPath);
// An update mark stands that this user may finish as a writer's open does:
// the user may write every file of the family and remove the mark.
bool MayFinishInterruptedUpdate(const std::wstring& headerPath);

// The slots of the stored players that match a typed name (see
// CPlayerNameMatch), found by a pruned walk of the player tree.
void CollectPlayerSlots(CPlayerFile& players, const CPlayerNameMatch& name, std::vector<int>& slots);
// 0 when a tournament matches the search key: the key's year (when set)
// equal, its site and title the start of the stored ones, case ignored.
int MatchTournament(const TournamentRecord& key, const TournamentRecord& record);

struct ReplacePlan;
struct AnnotationChanges;

// What the native form does not keep of a game's comments, symbols and
// set-up start position as given, a sentence each ("the half-move count 12
// of its start position is not kept ..."); none when it keeps them. The
// annotations' changes are worked out unless given.
std::vector<std::wstring> DescribeNativeGameChanges(const CGame& game, AnnotationChanges* annotations = nullptr);

class CNativeGameDatabase : public CGameDatabase {
public:
    CNativeGameDatabase();
    ~CNativeGameDatabase() override;

    // Opens the family. A required file that is missing without create, or
    // damaged, raises CFileException. Opened read-only nothing is written:
    // a missing annotations file means no annotations, a missing or damaged
    // cross index means name searches scan the records. A compaction that was
    // killed is completed first when it had committed, its files removed
    // when it had not (see CompactionJournal.h); so is a replace whose
    // journal stands (see UpdateMark.h), read-only or not: a family that
    // cannot be written then raises CDamagedFileException. Repairs run only
    // under the write lock: while another writer keeps it, what it left is
    // its own, and the family is read as it stands (repairs then wait for
    // this object's first write). Creating a family waits for the lock and
    // raises CFileBusyException when another writer keeps it.
    void Open(const std::wstring& path, bool create, bool readOnly);

    int GetGameCount() override;
    void GetTextTitle(std::wstring& title, int number) override;
    void ReadHeader(CGameHeader& header, int number) override;
    void ReadGame(CGame& game, int number) override;
    int AppendGame(const CGame& game) override;
    // The game's stored form but for its number, offsets and name slots;
    // touches no file, so any thread may prepare games for one database.
    // Signatures are for a database that keeps a search booster. A game
    // too long for the game data file raises CInvalidArgException.
    static NativePreparedGame PrepareGame(const CGame& game, bool withSignature);
    // Appends a prepared game as AppendGame appends the game; returns its
    // number. Without a signature where one is kept the game's booster
    // record stays unwritten, which rules nothing out.
    int AppendPreparedGame(const NativePreparedGame& game);
    bool KeepsSignatures() { return UseBooster(); }
    // Stores a text record (title and document, in language 0) as the new
    // last record; returns its number. A title that would not read back as
    // given (see WriteMultilingualStrings) or a text too long for the format
    // is refused with CInvalidArgException before anything is written.
    int AppendText(const CDatabaseText& text);
    void ReplaceGame(const CGame& game, int number) override;
    void ReplaceHeader(const CGameHeader& header, int number) override;
    std::wstring DescribeChangesOnWrite(const CGame& game) override;
    // Marks the game deleted, or takes the mark away.
    void DeleteGame(int number) override;
    // Marks each of the games deleted that is not marked yet, all in one
    // update: a write that fails leaves every mark as it was. Returns how
    // many it marked.
    int DeleteGames(const std::vector<int>& numbers);
    void GetPlayerNames(std::vector<std::wstring>& names) override;
    void GetEventNames(std::vector<std::wstring>& names) override;
    void GetSiteNames(std::vector<std::wstring>& names) override;
    std::unique_ptr<CGameIndexList> Search(const CHeaderSearchMask& mask) override;
    std::unique_ptr<CGameIndexList> SortListByColumn(const CGameIndexList& list, int column, bool ascending) override;
    bool IsTextRecord(int number) override;
    void ReadText(CDatabaseText& text, int number) override;
    std::unique_ptr<CGameIndexList> FindText(const CHeaderSearchMask& query) override;
    bool IsReadOnly() override { return m_headers.IsReadOnly(); }
    void RecheckWritable() override;
    std::wstring DescribeReadOnly() override;
    int64_t GetModificationTime() override;
    bool HasCapability(int kind) override { return kind == kCapabilityDeletionMarks || kind == kCapabilityLocalFile; }
    // Without waiting: while another writer holds the lock, None, and the
    // changes are followed at the next check or write.
    OutsideChange CheckForOutsideChanges() override;
    uint64_t GetContentGeneration() override { return m_generation; }
    // Writes the compacted family beside the old one (name counts and cross
    // index included) and makes it current in one committed step, so that a
    // kill at any point leaves the old family or the new one; renumbered
    // games keep their annotations.
    void Compact(std::vector<int>& removedNumbers, CProgressSink* progress) override;
    std::wstring GetPath() override { return m_path; }

    // Bulk appends (imports): the small files keep their writes in memory
    // until EndBulkAppend (or closing) writes them, the large ones gather
    // their appends into large writes, and names found are remembered. The
    // family's write lock is held from BeginBulkAppend (which raises
    // CFileBusyException when another writer keeps it) until EndBulkAppend.
    // indexFollows: the caller brings the position index up to date next;
    // until it says so (RemoveImportIndexNote), an open after a kill says
    // that the import's games are stored and only the index was not
    // brought up to date (see ImportIndexNote.h).
    void BeginBulkAppend();
    void EndBulkAppend(bool indexFollows = false);

    // Appends the games of the players matching the mask's White (white) or
    // Black name that pass its result and rating criteria from the player's
    // side, restricted to the sorted restriction list when it is not empty.
    // With ignore colours the player's games on the other side pass with the
    // result and rating criteria mirrored. The output ends sorted.
    void SearchPlayerGames(const CHeaderSearchMask& mask, bool white, std::vector<int>& output,
                           const std::vector<int>& restriction);
    // The slots of the stored players that match a typed name: a walk of the
    // player tree, or every record read while the tree is not trusted.
    void FindPlayerSlots(const CPlayerNameMatch& name, std::vector<int>& slots);
    // Appends, sorted, the games of the tournaments matching the mask's event
    // text, site and event year (exactly, with the exact-event flag and all
    // three set).
    void SearchTournamentGames(const CHeaderSearchMask& mask, std::vector<int>& output);
    // Appends, sorted, the games of this database that the position index
    // lists for the position (none when the index does not hold it). A
    // damaged index is noted and closed: the search then replays games.
    void SearchPositionIndex(const CPosition& position, std::vector<int>& output);
    // The position index is open and describes the current games: its files
    // are not older than the header and game data files, it lists as many
    // games as there are (an index of this program's says how many; another
    // counts as listing those there were when it was opened), and this
    // object has not replaced games since it opened them. An index written
    // since it was opened is opened again first.
    bool IsPositionIndexCurrent();

    // Moves (and, when asked, header and annotations) of a game. False when
    // the move stream was damaged: the moves before the damage stay. An
    // offset of the game index that leads nowhere falls back to the record's.
    bool ReadGameContent(CGame& game, int number, bool withHeader, bool withAnnotations);
    void DecodeRecord(const NativeRecord& record, const TeamPair& teams, CGameHeader& header);
    // Empties and refills the cross index.
    void RebuildCrossIndex(CProgressSink* progress);
    // The name records of each kind, which bound the cross index.
    CrossIndexLimits NameLimits();

    CNativeHeaderFile& HeaderFile() { return m_headers; }
    CPlayerFile& PlayerFile() { return m_players; }
    CTournamentFile& TournamentFile() { return m_tournaments; }
    bool HasCrossIndex() { return m_crossSlots.IsOpen() && m_crossChains.IsOpen(); }
    CBlockFile& CrossSlots() { return m_crossSlots; }
    CBlockFile& CrossChains() { return m_crossChains; }
    CSearchBoosterFile* Booster() { return m_booster.IsOpen() ? &m_booster : nullptr; }

    // What the games appended since opening lost of their text as they were:
    // tags cut to their fields or without one, comment characters written as
    // their nearest text, names written in Latin letters.
    const NativeTextChanges& GetTextChanges() const { return m_textChanges; }

    // Damage met on the way that did not stop the work, because it fell back
    // to a slower source (a cross index or position index that is damaged,
    // games that cannot be read in full): each text once per open database.
    // Returns the notes not taken before.
    std::vector<std::wstring> TakeNotes();
    // Compact refuses (CDamageNotedException quoting the notes) while damage
    // has been noted, for it would make what the damage hides final, unless
    // this allows it.
    void AllowCompactingDamage(bool allow) override { m_compactDamaged = allow; }

private:
    // Holds the family's write lock for the length of a write: taken (after
    // a brief wait, else CFileBusyException) unless this object holds it
    // already, and the family followed (FollowFamilyLocked) when taken.
    class WriteHold {
    public:
        explicit WriteHold(CNativeGameDatabase& database);
        ~WriteHold();
        WriteHold(const WriteHold&) = delete;
        WriteHold& operator=(const WriteHold&) = delete;
        // A write at a game's number: refused (CDatabaseChangedException)
        // when the family was read again as another one.
        void RefuseIfRenumbered() const;

    private:
        CNativeGameDatabase& m_database;
        bool m_taken;
        OutsideChange m_change = OutsideChange::None;
    };
    // The family's files, and its first game's header (a family copied
    // over this one in place differs there).
    struct FamilyState {
        std::vector<std::optional<FileIdentity>> files;
        uint64_t firstGame = 0;
        bool operator==(const FamilyState&) const = default;
    };

    // Takes the write lock, waiting up to `wait`, and follows the family.
    OutsideChange TakeWriteLock(std::chrono::milliseconds wait);
    // This user may write the header file now.
    bool HeaderMayBeWritten() const;
    // With the lock held, before a write: opens the family again when
    // write access to it was given or taken since it was opened, and
    // refuses the write (CReadOnlyDatabaseException) when it may not be
    // written.
    void FollowWritePermission();
    // Remembers the family as it now is and lets the lock go.
    void ReleaseWriteLock();
    // Under the lock: reads the family again when another writer changed
    // it or left something to repair since this object read it.
    OutsideChange FollowFamilyLocked();
    // The files as they are now; the first game as this object read it.
    FamilyState ReadFamilyState();
    // A hash of the first game's header as read, 0 without games.
    uint64_t FirstGameFingerprint();
    void RememberFamilyState() { m_state = ReadFamilyState(); }
    // The games ReadGame read last are remembered as they were stored, so
    // that a replace of one that another writer changed since is refused
    // rather than made over that writer's edit.
    uint64_t GameFingerprint(int number);
    void RememberReadGame(int number);
    void RefuseIfChangedSinceRead(int number);
    // After this object's own replace: the game as it now stands.
    void UpdateReadGame(int number);
    // Opens the family's files; with the write lock held, completes or
    // removes what interrupted writers left first.
    void OpenFamily(bool create, bool readOnly);
    // Creates a missing annotations file and rebuilds a missing or damaged
    // cross index only while the write lock is held (else m_repairPending).
    void OpenFiles(bool create, bool readOnly);
    // Every update is a transaction that a power cut leaves whole or
    // undone: BeginUpdate puts the mark, with the facts that undo or name
    // the update, and its name on the device before the first change
    // (see UpdateMark.h) and starts logging what the update overwrites;
    // EndUpdate puts every changed file on the device, then the game count
    // (the commit point: it makes new records games) and flushes it, then
    // clears the mark and flushes the folder, unless a bulk append goes on.
    void BeginUpdate(const UpdateMarkFacts& facts);
    // Puts every file the update changed on the device.
    void FlushChangedFiles();
    void EndUpdate();
    // Runs an update's writes between BeginUpdate and EndUpdate; a write that
    // fails rolls the update back.
    template <class Writes>
    auto Update(const UpdateMarkFacts& facts, const Writes& writes);
    // After a failed update (a full disk, a quota, an I/O error): every file
    // of the family gets back the bytes and length it had before the update
    // (a bulk append's games all go), the update mark and a replace journal
    // go, and the files open again as they are on disk. What cannot be put
    // back keeps the mark and is repaired as an open repairs it.
    void RollBackUpdate();
    // The files an update writes.
    std::vector<CStreamFileBase*> WrittenFiles();
    // Rethrows the exception in flight; a file error on a file the user never
    // sees (a replace or compaction journal, a compacted copy) names the
    // database instead.
    [[noreturn]] void RethrowNamingDatabase() const;
    // After a writer died during an update: writable, the name trees are
    // linked anew, the name counts taken from the records and the cross index
    // rebuilt; read-only, names are found by reading every name record and
    // their games by reading the game records. Either way it is noted.
    void RecoverInterruptedUpdate(bool readOnly);
    // What became of the update an interrupted writer marked, in words
    // (none for a replace whose journal this open completed and said so).
    std::wstring DescribeInterruptedUpdate(const std::optional<UpdateMarkFacts>& facts, int games,
                                           bool deletionUndone) const;
    // An import whose games are stored and whose caller was killed while
    // it brought the position index up to date is said to be so.
    void NoteImportWithoutIndex();
    // Opened read-only under the lock by a user who may write the family
    // (see MayFinishInterruptedUpdate): repairs what an interrupted update
    // left and removes its mark, as a writer's open does, so that the mark's
    // owner finishes it by merely reading. A failure leaves the mark.
    void FinishInterruptedUpdate();
    // Game counts per name slot (players, tournaments, teams) from the
    // records and the team index.
    void CountNameGames(std::vector<uint32_t>& players, std::vector<uint32_t>& tournaments,
                        std::vector<uint32_t>& teams);
    std::vector<CStreamFileBase*> MirroredFiles();
    void CloseAll();
    void SetNameCaches(bool on);
    void CheckNumber(int number);
    // damage: the note names damage, which compaction does not run over
    // unless allowed.
    void Note(const std::wstring& text, bool damage = true);
    // The cross index file that was cut short (not whole blocks, empty while
    // there are games, or a slot table without a slot for a name record that
    // has games); nullptr when the index is whole.
    const CBlockFile* CutCrossIndexFile();
    // At open: the chains checked against the records (see
    // CCrossIndex::FindChainDamage) when the files are served from memory;
    // damage is dropped as below.
    void CheckCrossIndex();
    // The cross index failed while searching: noted, and rebuilt (writable)
    // or closed (read-only, name searches then read the records).
    void DropCrossIndex(const CFileException& error);
    // The record's name slots (and the teams') found or added in the name
    // files, one game more for each.
    TeamPair AddNames(const NativeHeaderNames& names, NativeRecord& record);
    // One game fewer for the record's players, tournament and teams in the
    // given name files.
    static void ReleaseNameCounts(CPlayerFile& players, CTournamentFile& tournaments, CTeamFile& teamFile,
                                  const NativeRecord& record, const TeamPair& teams);
    // One reference fewer for the record's players, tournament and teams,
    // and, with the cross index, game number off their chains.
    void ReleaseNames(const NativeRecord& record, const TeamPair& teams, int number, bool chains);
    void AddToCrossIndex(const NativeRecord& record, const TeamPair& teams, int number, bool append);
    // A replace goes through a redo journal (see NativeReplace.cpp).
    void ReplacePreparedGame(const NativePreparedGame& prepared, const NativeRecord& old, int number);
    // Writes the plan's journal, applies it and removes it, every change on
    // the device before the next step relies on it.
    void RunReplacePlan(const ReplacePlan& plan);
    // A header's new record and teams, written as a replace without parts.
    void ReplaceRecord(const NativeRecord& record, const TeamPair& teams, int number);
    // The journal written, placed beside the family.
    FileIdentity WriteReplaceJournal(const ReplacePlan& plan);
    FileIdentity WriteReplaceJournalFile(const ReplacePlan& plan);
    // Reads the journal and, with apply, makes its changes; a journal that
    // makes no sense raises CDamagedFileException, one that no writer of
    // the family could have written or that names bytes outside its files
    // CRefusedJournalException (read it without apply first to refuse it
    // before any change). False, with nothing done, when no journal stands
    // there (any more). With written, the journal must be that file (this
    // writer's own).
    bool RunReplaceJournal(const std::wstring& path, bool apply, const FileIdentity* written = nullptr);
    // At open, with journals standing: a writer applies each and removes it.
    void CompleteInterruptedReplace();
    // Opened read-only with journals standing: applies them to the files'
    // contents in memory, never to the files, and tells the user who
    // finishes the replace.
    void ApplyReplaceInMemory();
    TeamPair ReadTeams(int number);
    // Appends, ascending, the numbers of the games whose record passes test.
    void ScanGames(std::vector<int>& output, const std::function<bool(const NativeRecord&)>& test);
    // Opens "rb0"-"rb2" read-only, all three or none.
    void OpenPositionIndex();
    void ClosePositionIndex();
    // The names still hold the index files opened, as they were then.
    bool PositionIndexFilesUnchanged();
    // The booster is read whatever its version, so it is kept in step
    // whatever its version too: signature n must stay game n's.
    bool UseBooster() { return m_booster.IsOpen() && !IsReadOnly(); }

    std::wstring m_path;
    // The header as reached when the database was opened: the name given,
    // or the file its own symbolic link led to then (see FollowGivenLink).
    // The header is opened again by this name, never through a link that
    // stands there later.
    std::wstring m_headerPath;
    bool m_givenLink = false;
    bool m_readOnlyAsked = false;
    std::unique_ptr<CFileWriteLock> m_writeLock;
    std::vector<std::wstring> m_familyPaths;
    FamilyState m_state;
    // The family was opened writable while another writer held the lock:
    // what needs writing to repair waits for this object's first write.
    bool m_repairPending = false;
    uint64_t m_generation = 0;
    // Game number and fingerprint, newest last.
    std::vector<std::pair<int, uint64_t>> m_readGames;
    CNativeHeaderFile m_headers;
    CTeamIndexFile m_teamIndex;
    CNativeDataFile m_gameData;
    CNativeDataFile m_annotations;
    CPlayerFile m_players;
    CTournamentFile m_tournaments;
    CTeamFile m_teams;
    CSourceFile m_sources;
    CAnnotatorFile m_annotators;
    CBlockFile m_crossSlots{kSlotBlockSize};
    CBlockFile m_crossChains{kChainBlockSize};
    CPositionIndexFile m_positionKeys;
    CBlockFile m_positionChains{kChainBlockSize};
    CBlockFile m_positionSlots{kSlotBlockSize, true};
    // Whether the index was current when opened, and for how many games.
    bool m_positionIndexCurrent = false;
    int m_positionIndexGames = 0;
    std::array<std::optional<FileIdentity>, 3> m_positionFiles;
    CSearchBoosterFile m_booster;
    CGameIndexFile m_gameIndex;
    int m_language;
    bool m_updating = false;
    // What the update in progress overwrote, for RollBackUpdate.
    std::unique_ptr<CWriteUndoLog> m_undoLog;
    int m_gamesBeforeUpdate = 0;
    bool m_bulk = false;
    // This open completed an interrupted replace from its journal.
    bool m_replaceCompleted = false;
    // Name trees that a killed writer may have left half linked are not
    // walked: every name record is read instead.
    bool m_scanNames = false;
    // A replace journal was applied in memory (see ApplyReplaceInMemory).
    bool m_replaceInMemory = false;
    std::vector<std::wstring> m_notes;
    NativeTextChanges m_textChanges;
    std::vector<std::wstring> m_damage;
    bool m_compactDamaged = false;
    size_t m_notesTaken = 0;
};

} // namespace talvorn

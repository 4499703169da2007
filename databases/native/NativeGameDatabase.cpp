#include "databases/native/NativeGameDatabase.h"

#include "core/pgn/PgnTagForms.h"
#include "core/util/CodePage.h"
#include "core/util/ExceptionEx.h"
#include "core/util/FileSystem.h"
#include "core/util/Language.h"
#include "core/util/PathHelpers.h"
#include "core/util/TextUtilities.h"
#include "databases/HeaderSearchMask.h"
#include "databases/PlayerNameRule.h"
#include "databases/native/CompactionJournal.h"
#include "databases/native/ImportIndexNote.h"
#include "databases/native/NativeAnnotations.h"
#include "databases/native/UpdateMark.h"
#include "platform/AtomicFile.h"
#include "platform/FileWriteLock.h"
#include "platform/FileWriters.h"
#include "platform/RealPath.h"
#include "platform/SideFile.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <ctime>
#include <cwctype>
#include <filesystem>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

namespace {

// Files up to this size are served from memory (see OpenFiles); a larger one,
// however it got so large, is read in pieces as it is needed.
constexpr uint64_t kMirrorLimit = uint64_t{64} << 20;

// Whether a name file holds a record with games from slot first on.
template <class File>
bool HasGamesFrom(File& file, int first)
{
    std::vector<TreeNode> nodes;
    for (int at = std::max(first, 0); at < file.GetSlotCount();) {
        const int got = file.ReadNodeRange(at, 256, nodes);
        if (got == 0) break;
        for (const TreeNode& node : nodes) {
            if (file.ReadRecord(node.data).m_games > 0) return true;
        }
        at += got;
    }
    return false;
}

// The record's flags byte, whose top bit is the deletion mark.
void WriteRecordFlags(CNativeHeaderFile& headers, int number, uint8_t flags)
{
    CFile& stream = headers.Stream();
    stream.Seek(static_cast<int64_t>(number + 1) * kNativeRecordSize, SeekFrom::Begin);
    stream.Write(&flags, 1);
}

bool HasWholeBlocks(CBlockFile& file)
{
    const uint64_t length = file.Stream().GetLength();
    return length == 0 || (length >= 12 && (length - 12) % file.GetBlockSize() == 0);
}

// Opens an optional file: a failure leaves it closed. The message of a
// damaged file goes to damage when given.
template <class File>
bool TryOpen(File& file, const std::wstring& path, bool create, bool readOnly, std::wstring* damage = nullptr)
{
    try {
        file.Open(path, create, readOnly);
        return true;
    } catch (const CFileException& error) {
        if (damage != nullptr && dynamic_cast<const CDamagedFileException*>(&error) != nullptr)
            *damage = error.GetMessageText();
        file.Close();
        return false;
    }
}

int CountNodes(const CGame& game)
{
    std::vector<const CMoveNode*> nodes;
    NumberGameNodes(game, nodes);
    return static_cast<int>(nodes.size());
}

// The record's values of a header: everything but names and offsets.
void EncodeHeaderValues(const CGameHeader& header, NativeRecord& record)
{
    record.flags = kNativeGameKind;
    record.date = PackNameDate(header.m_date) & 0xFFFFFFu;
    const GameResult result = header.GetResult();
    record.result = result == GameResult::Ongoing ? 255 : static_cast<uint8_t>(GameResultNumber(result));
    record.reserved = 0;
    record.round = static_cast<uint8_t>(header.m_round[0]);
    record.subround = static_cast<uint8_t>(header.m_round[1]);
    record.whiteElo = static_cast<uint16_t>(header.m_whiteElo);
    record.blackElo = static_cast<uint16_t>(header.m_blackElo);
    record.eco = static_cast<uint16_t>(ParseEcoCode(header.m_eco));
    record.medals = static_cast<uint16_t>(header.m_medals);
}

void SetHeaderNames(const CGameHeader& header, NativeHeaderNames& names)
{
    names.white.SetFromName(header.m_white);
    names.black.SetFromName(header.m_black);
    // An event without a date is filed under the game's date, so that its
    // year orders and finds it, and marked so that it reads back without one.
    CGameEventInfo event = header.m_event;
    const bool undated = event.m_date == CDateRecord();
    if (undated) event.m_date = header.m_date;
    names.tournament.SetFromEvent(event);
    if (undated) names.tournament.m_flags |= TournamentRecord::kUndatedEvent;
    const auto team = [](const CGameTeamInfo& info) -> std::optional<TeamRecord> {
        if (info.m_name.empty()) return std::nullopt;
        TeamRecord record;
        record.SetFromTeam(info);
        return record;
    };
    names.whiteTeam = team(header.m_whiteTeam);
    names.blackTeam = team(header.m_blackTeam);
}

// A round or time control kept as read beside its field, which the record
// holds only as the field's value ("-" and "?" are both no round; "300+0"
// and "300" one period): the forms that read back otherwise, by value. A
// form that says more than the field holds is counted as a tag not kept.
void CountTagFormChanges(const CGameHeader& header, NativeTextChanges& changes)
{
    for (const wchar_t* name : {kRoundTag, kTimeControlTag}) {
        const std::optional<std::wstring> kept = KeptTagForm(header, name);
        if (!kept || TagFormSaysMore(header, name)) continue;
        const std::optional<std::wstring> written = FieldTagValue(header, name);
        if (written == kept || (!written && *kept == L"?")) continue;
        const std::wstring given = std::wstring(name) + L" \"" + *kept + L"\"";
        ++changes.tagFormsChanged[{given, written ? L"\"" + *written + L"\"" : std::wstring(L"no tag")}];
    }
}

// What the name files and header record cannot keep of the header's tags as
// they are.
void CountTagChanges(const CGameHeader& header, NativeTextChanges& changes)
{
    CountPlayerNameChanges(L"White", header.m_white, changes);
    CountPlayerNameChanges(L"Black", header.m_black, changes);
    CountFieldChanges(L"Event", header.m_event.m_name, kStoredEventLength, changes);
    CountFieldChanges(L"Site", header.m_event.m_site, kStoredSiteLength, changes);
    CountFieldChanges(L"WhiteTeam", header.m_whiteTeam.m_name, kStoredTeamLength, changes);
    CountFieldChanges(L"BlackTeam", header.m_blackTeam.m_name, kStoredTeamLength, changes);
    // The native header holds a round and a sub-round of a byte each: a third
    // number ("2.3.1"), a larger one, or a round kept whole beside the
    // numbers ("A") is lost.
    const auto byte = [](int32_t value) { return value >= 0 && value <= 255; };
    if (header.m_round[2] != 0 || !byte(header.m_round[0]) || !byte(header.m_round[1]) ||
        TagFormSaysMore(header, kRoundTag))
        CountShortenedTag(kRoundTag, changes);
    // A value kept as read beside its field ("300+0", "EventCategory") is
    // kept by the field unless it says more than the field holds.
    for (const auto& [name, value] : header.m_extraTags) {
        if (name == kRoundTag || (IsTagFormName(name) && !TagFormSaysMore(header, name))) continue;
        ++changes.tagsNotKept[name];
    }
    if (header.m_whiteClock != 0) ++changes.tagsNotKept[L"WhiteClock"];
    if (header.m_blackClock != 0) ++changes.tagsNotKept[L"BlackClock"];
    CountTagFormChanges(header, changes);
}

// What the game data record cannot keep of a set-up start position: it has
// no field for the half-move count, and one byte for the move number.
void DescribeStartChanges(const CGame& game, std::vector<std::wstring>& notes)
{
    if (!game.IsSetUp()) return;
    const PositionSetup fields = game.GetStartPosition().GetSetup();
    if (fields.reversiblePlies != 0)
        notes.push_back(L"the half-move count " + std::to_wstring(fields.reversiblePlies) +
                        L" of its start position is not kept (it reads back as 0)");
    if (fields.moveNumber > 255) {
        const int stored = fields.moveNumber & 0xFF;
        notes.push_back(L"the move number " + std::to_wstring(fields.moveNumber) +
                        L" of its start position is not kept (it reads back as " +
                        std::to_wstring(stored == 0 ? 1 : stored) + L")");
    }
}

} // namespace

std::vector<std::wstring> DescribeNativeGameChanges(const CGame& game, AnnotationChanges* annotations)
{
    std::vector<std::wstring> notes;
    if (annotations == nullptr) {
        AnnotationChanges own;
        std::vector<uint8_t> records;
        if (!game.Header().m_timeControl.IsEmpty() || game.HasAnnotations())
            EncodeAnnotationRecords(game, records, &own);
        notes = own.Describe();
    } else {
        notes = annotations->Describe();
    }
    DescribeStartChanges(game, notes);
    return notes;
}

// The name the family's files are found beside: the header's real path
// when the header is a symbolic link of its own, so that a link to the
// header alone finds (and never makes) the other files beside the header it
// leads to, not beside the link.
std::wstring FamilyBasePath(const std::wstring& headerPath)
{
    const std::string given = WideToUtf8(NativePath(headerPath));
    struct stat info { };
    if (::lstat(given.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return headerPath;
    return Utf8ToWide(RealPathOf(given));
}

std::wstring FindFamilyFile(const std::wstring& givenHeaderPath, const std::wstring& extension)
{
    const std::wstring headerPath = FamilyBasePath(givenHeaderPath);
    const std::wstring wanted = ChangeFileExtension(headerPath, extension);
    std::error_code error;
    const std::filesystem::path native(WideToUtf8(NativePath(wanted)));
    if (std::filesystem::exists(native, error)) return wanted;
    const std::filesystem::path folder = native.has_parent_path() ? native.parent_path() : ".";
    const std::wstring stem = Utf8ToWide(native.stem().string());
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::filesystem::path& candidate = entry.path();
        const std::wstring candidateExtension = Utf8ToWide(candidate.extension().string());
        if (Utf8ToWide(candidate.stem().string()) == stem && candidateExtension.size() == extension.size() + 1 &&
            EqualsNoCase(std::wstring_view(candidateExtension).substr(1), extension))
            return ChangeFileExtension(headerPath, candidateExtension.substr(1));
    }
    return wanted;
}

CNativeGameDatabase::CNativeGameDatabase() : m_language(GetUILanguage()) { }

CNativeGameDatabase::~CNativeGameDatabase()
{
    CloseAll();
    m_writeLock.reset();
}

void CNativeGameDatabase::CloseAll()
{
    if (m_bulk) {
        try {
            EndBulkAppend();
        } catch (const CFileException&) {
            // closing goes on; the append was rolled back, or the mark
            // stays and the next open repairs
        }
    }
    m_updating = m_bulk = false;
    m_scanNames = false;
    m_gameIndex.Close();
    m_booster.Close();
    ClosePositionIndex();
    m_crossChains.Close();
    m_crossSlots.Close();
    m_annotators.Close();
    m_sources.Close();
    m_teams.Close();
    m_tournaments.Close();
    m_players.Close();
    for (CNativeDataFile* file : {&m_annotations, &m_gameData}) {
        try {
            file->DeferHeader(false);
        } catch (const CFileException&) {
            // closing goes on: the header's length fields stay as last written
        }
    }
    m_annotations.Close();
    m_gameData.Close();
    m_teamIndex.Close();
    try {
        m_headers.DeferCount(false);
    } catch (const CFileException&) {
        // closing goes on: the stored count stays as last written
    }
    m_headers.Close();
    m_undoLog.reset();
}

void CNativeGameDatabase::Open(const std::wstring& path, bool create, bool readOnly)
{
    m_path = path;
    struct stat given { };
    m_givenLink = ::lstat(WideToUtf8(NativePath(path)).c_str(), &given) == 0 && S_ISLNK(given.st_mode);
    m_headerPath = FollowGivenLink(NativePath(path), !readOnly);
    m_readOnlyAsked = readOnly;
    m_repairPending = false;
    const bool creating = create && !readOnly && !FileIdentity::OfPath(NativePath(path));
    if (!readOnly || creating || HasWriterLeftovers(path)) {
        try {
            m_writeLock = std::make_unique<CFileWriteLock>(NativePath(path));
        } catch (const CFileException&) {
            // Another writer is at work (or no lock can be had): what it
            // left is its own, and the family is read as it stands.
            if (creating) throw;
        }
    }
    // A family made here that cannot be made whole (a full disk) goes
    // again, so that a failed New Database leaves nothing.
    std::vector<std::wstring> stood;
    if (creating) {
        for (const std::wstring& file : FamilyFilePaths(path))
            if (FileIdentity::OfPath(NativePath(file))) stood.push_back(file);
    }
    try {
        OpenFamily(create, readOnly);
        if (creating) {
            if (const std::optional<std::wstring> note = DescribePrivateNewFile(NativePath(m_headerPath)))
                Note(*note, false);
        }
    } catch (...) {
        if (creating) {
            CloseAll();
            for (const std::wstring& file : FamilyFilePaths(path))
                if (std::find(stood.begin(), stood.end(), file) == stood.end())
                    ::unlink(WideToUtf8(NativePath(file)).c_str());
        }
        ReleaseWriteLock();
        throw;
    }
    ReleaseWriteLock();
}

void CNativeGameDatabase::OpenFamily(bool create, bool readOnly)
{
    m_replaceInMemory = false;
    m_familyPaths = FamilyFilePaths(m_path);
    const bool repair = m_writeLock != nullptr;
    m_replaceCompleted = false;
    // Read without the lock, the family is remembered before it is read:
    // what another writer changes meanwhile is followed later.
    if (!repair) RememberFamilyState();
    if (repair) {
        RecoverCompaction(m_path);
        RemoveStaleReplaceJournalTemporaries(m_path);
        if (HasReplaceJournal(m_path)) CompleteInterruptedReplace();
        if (readOnly && MayFinishInterruptedUpdate(m_path)) FinishInterruptedUpdate();
    } else if (!readOnly && HasWriterLeftovers(m_path)) {
        m_repairPending = true;
    }
    OpenFiles(create, readOnly);
    // A replace that a user who may not write the family cannot finish is
    // applied in memory: the games read as the replace leaves them.
    if (IsReadOnly() && HasReplaceJournal(m_path)) ApplyReplaceInMemory();
    if (repair && HasUpdateMark(m_path))
        RecoverInterruptedUpdate(IsReadOnly());
    else
        CheckCrossIndex();
    NoteImportWithoutIndex();
    if (repair)
        RememberFamilyState();
    else
        m_state.firstGame = FirstGameFingerprint();
}

std::vector<CStreamFileBase*> CNativeGameDatabase::WrittenFiles()
{
    return {&m_headers, &m_teamIndex,  &m_gameData,   &m_annotations, &m_players, &m_tournaments, &m_teams,
            &m_sources, &m_annotators, &m_crossSlots, &m_crossChains, &m_booster, &m_gameIndex};
}

void CNativeGameDatabase::BeginUpdate(const UpdateMarkFacts& facts)
{
    if (m_updating) return;
    // The mark, which promises the repair, and what it says of the update
    // are on the device before the first change.
    SetUpdateMark(m_path, facts);
    m_updating = true;
    m_gamesBeforeUpdate = GetGameCount();
    m_undoLog = std::make_unique<CWriteUndoLog>();
    for (CStreamFileBase* file : WrittenFiles())
        file->SetUndoLog(m_undoLog.get());
    // The count that makes new records games goes last (EndUpdate).
    m_headers.DeferCount(true);
}

void CNativeGameDatabase::FlushChangedFiles()
{
    for (CStreamFileBase* file : WrittenFiles())
        file->FlushChanges();
}

void CNativeGameDatabase::EndUpdate()
{
    if (!m_updating || m_bulk) return;
    // Everything the new records name is on the device before the count
    // that makes them games, and the count before the mark goes; a failure
    // until then rolls the update back.
    FlushChangedFiles();
    m_headers.DeferCount(false);
    FlushChangedFiles();
    for (CStreamFileBase* file : WrittenFiles())
        file->SetUndoLog(nullptr);
    m_undoLog.reset();
    m_updating = false;
    try {
        ClearUpdateMark(m_path);
        // Gone from the device before anything later is written: a mark
        // found later repairs only what an interrupted update left.
        SyncFolderOf(UpdateMarkPath(m_path));
    } catch (const CFileException& failure) {
        // Everything is stored: the mark that stands only makes the next
        // writable open rebuild the name files from the games. Said so,
        // that nobody stores the same games again.
        Note(L"the games are stored, but the update mark could not be removed (" + failure.GetMessageText() +
             L"); the next open repairs the name files from the games");
    }
}

void CNativeGameDatabase::RethrowNamingDatabase() const
{
    try {
        throw;
    } catch (const CFileException& failure) {
        const std::wstring& name = failure.m_fileName;
        const bool hidden = name.ends_with(L".compacting") || name.find(L".replace-journal") != std::wstring::npos ||
            name.find(L".compact-journal") != std::wstring::npos;
        if (hidden && typeid(failure) == typeid(CFileException))
            throw CFileException(failure.m_cause, failure.m_osError, m_path);
        throw;
    }
}

void CNativeGameDatabase::RollBackUpdate()
{
    // The files close first, so that what they still hold back (bulk
    // appends, deferred headers) is written, and logged, before the log
    // puts everything back.
    const std::unique_ptr<CWriteUndoLog> log = std::move(m_undoLog);
    m_bulk = false;
    CloseAll();
    if (log == nullptr) return;
    try {
        log->Restore();
        RemoveReplaceJournal(m_path);
        ClearUpdateMark(m_path);
        SyncFolderOf(UpdateMarkPath(m_path));
    } catch (const CFileException&) {
        // The mark stays: the next open repairs what could not be put back.
    }
    try {
        OpenFiles(false, false);
        if (HasUpdateMark(m_path)) RecoverInterruptedUpdate(IsReadOnly());
    } catch (const CFileException&) {
        CloseAll();
    }
}

template <class Writes>
auto CNativeGameDatabase::Update(const UpdateMarkFacts& facts, const Writes& writes)
{
    BeginUpdate(facts);
    try {
        if constexpr (std::is_void_v<decltype(writes())>) {
            writes();
            EndUpdate();
        } else {
            auto result = writes();
            EndUpdate();
            return result;
        }
    } catch (...) {
        RollBackUpdate();
        throw;
    }
}

void CNativeGameDatabase::CountNameGames(std::vector<uint32_t>& players, std::vector<uint32_t>& tournaments,
                                         std::vector<uint32_t>& teams)
{
    players.assign(static_cast<size_t>(m_players.GetSlotCount()), 0);
    tournaments.assign(static_cast<size_t>(m_tournaments.GetSlotCount()), 0);
    teams.assign(m_teams.IsOpen() ? static_cast<size_t>(m_teams.GetSlotCount()) : 0, 0);
    const auto count = [](std::vector<uint32_t>& games, int32_t slot) {
        if (slot >= 0 && static_cast<size_t>(slot) < games.size()) ++games[static_cast<size_t>(slot)];
    };
    std::vector<int> none;
    ScanGames(none, [&](const NativeRecord& record) {
        count(players, record.white);
        count(players, record.black);
        count(tournaments, record.tournament);
        return false;
    });
    const int games = GetGameCount();
    if (!m_teamIndex.IsOpen()) return;
    std::vector<TeamPair> pairs;
    for (int first = 0; first < std::min(games, m_teamIndex.GetCount());) {
        const int got = m_teamIndex.ReadBatch(pairs, first, std::min(1024, games - first));
        if (got == 0) break;
        for (int i = 0; i < got; ++i) {
            count(teams, pairs[static_cast<size_t>(i)].white);
            count(teams, pairs[static_cast<size_t>(i)].black);
        }
        first += got;
    }
}

void CNativeGameDatabase::FinishInterruptedUpdate()
{
    try {
        OpenFiles(false, false);
        if (!IsReadOnly()) RecoverInterruptedUpdate(false);
    } catch (const CFileException&) {
        // The mark stays, and the family is read as it stands: names are
        // found by reading the records until an open repairs it.
    }
    CloseAll();
}

void CNativeGameDatabase::RecoverInterruptedUpdate(bool readOnly)
{
    const std::optional<KeptUpdateMark> kept = UpdateMarkKeptForOwner(m_path);
    if (readOnly) {
        m_scanNames = true;
        m_crossSlots.Close();
        m_crossChains.Close();
        const std::wstring who = kept ? UserName(kept->owner) + L" or an administrator" : L"a user who may write it";
        Note(m_path + L": an update was interrupted; names and their games are found by reading every record until " +
             who + L" opens the database");
        return;
    }
    // What the mark promises is finished only where the mark can go too.
    if (kept) throw CUnreadableSideFileException(kept->path, EPERM, kept->owner, L"update", true);
    const std::optional<UpdateMarkFacts> facts = ReadUpdateMarkFacts(m_path, GetGameCount());
    // A deletion's marks are taken back: none of them, or all, stand.
    bool undone = false;
    if (facts && facts->kind == UpdateMarkFacts::Kind::Delete && facts->gamesBefore == GetGameCount()) {
        for (const int number : facts->marked) {
            const NativeRecord record = m_headers.ReadRecord(number);
            if (record.IsDeleted())
                WriteRecordFlags(m_headers, number, static_cast<uint8_t>(record.flags & ~kNativeDeletedMark));
        }
        undone = true;
    }
    std::vector<uint32_t> players;
    std::vector<uint32_t> tournaments;
    std::vector<uint32_t> teams;
    CountNameGames(players, tournaments, teams);
    m_players.RebuildTree(&players);
    m_tournaments.RebuildTree(&tournaments);
    if (m_teams.IsOpen()) m_teams.RebuildTree(&teams);
    // Sources and annotators are never released: their counts stay.
    m_sources.RebuildTree(nullptr);
    m_annotators.RebuildTree(nullptr);
    RebuildCrossIndex(nullptr);
    // The repair is on the device before the mark that asks for it goes.
    FlushChangedFiles();
    const bool importUndone =
        facts && facts->kind == UpdateMarkFacts::Kind::Import && GetGameCount() <= facts->gamesBefore;
    if (importUndone) RemoveImportIndexNote(m_path);
    ClearUpdateMark(m_path);
    SyncFolderOf(UpdateMarkPath(m_path));
    const std::wstring told = DescribeInterruptedUpdate(facts, GetGameCount(), undone);
    if (!told.empty()) Note(told, false);
}

std::wstring CNativeGameDatabase::DescribeInterruptedUpdate(const std::optional<UpdateMarkFacts>& facts, int games,
                                                            bool deletionUndone) const
{
    using Kind = UpdateMarkFacts::Kind;
    const std::wstring generic =
        m_path + L": an update was interrupted; the name files and the cross index were repaired from the games";
    if (!facts || facts->gamesBefore < 0) return generic;
    const int added = games - facts->gamesBefore;
    const std::wstring before = L"; the database is as it was before";
    switch (facts->kind) {
    case Kind::Import:
        if (added <= 0) return L"an import into " + m_path + L" was interrupted: none of its games were kept" + before;
        // Its note says so, and what became of the position index.
        if (const auto note = ReadImportIndexNote(m_path); note && games >= note->gamesAfter) return {};
        return L"an import into " + m_path + L" was interrupted after its games were stored: all " +
            std::to_wstring(added) + L" of them were kept";
    case Kind::Save:
        if (added <= 0) return L"saving a game into " + m_path + L" was interrupted: the game was not kept" + before;
        return L"saving a game into " + m_path + L" was interrupted after the game was stored: it was kept";
    case Kind::Text:
        if (added <= 0) return L"adding a text to " + m_path + L" was interrupted: the text was not kept" + before;
        return L"adding a text to " + m_path + L" was interrupted after the text was stored: it was kept";
    case Kind::Replace:
        // A replace whose journal stood was completed, and said so.
        if (m_replaceCompleted) return {};
        return L"replacing game " + std::to_wstring(facts->game + 1) + L" of " + m_path +
            L" was interrupted: the game was not replaced" + before;
    case Kind::Delete:
        if (!deletionUndone) return generic;
        return L"deleting games of " + m_path + L" was interrupted: no game was marked deleted" + before;
    case Kind::Unknown: break;
    }
    return generic;
}

void CNativeGameDatabase::OpenFiles(bool create, bool readOnly)
{
    const std::wstring& path = m_path;
    // The user's own link may lead elsewhere by now (a compaction through
    // links to each file replaced them); a name given as the file itself
    // is never followed through a link that stands there later.
    if (m_givenLink) m_headerPath = FollowGivenLink(NativePath(path), !readOnly);
    m_headers.Open(m_headerPath, create, readOnly);
    readOnly = m_headers.IsReadOnly();
    if (m_headers.GetStatedGameCount() > GetGameCount())
        Note(m_headers.GetPath() + L": damaged: the file is cut short, it holds " + std::to_wstring(GetGameCount()) +
             L" of its " + std::to_wstring(m_headers.GetStatedGameCount()) + L" games");
    // A file that every stored game reads from is never empty (a new one
    // holds its header): empty, in a database with games, it lost what the
    // games name, and later writes would give its slots to new names.
    const auto refuseEmpty = [this](CStreamFileBase& file) {
        if (file.IsOpen() && GetGameCount() > 0 && file.Stream().GetLength() == 0)
            file.ThrowDamaged(L"the file is empty, yet the database holds games");
    };
    const auto sibling = [&path](const wchar_t* extension) { return FindFamilyFile(path, extension); };
    // What an interrupted update promises to repair is repaired whatever
    // name file it cut (see RecoverInterruptedUpdate).
    const bool marked = HasUpdateMark(path);
    for (CTreeRecordFile* file :
         std::initializer_list<CTreeRecordFile*>{&m_players, &m_tournaments, &m_teams, &m_sources, &m_annotators})
        file->AcceptCutSlots(marked);
    m_players.Open(sibling(L"krp"), create, readOnly);
    refuseEmpty(m_players);
    m_tournaments.Open(sibling(L"krt"), create, readOnly);
    refuseEmpty(m_tournaments);
    // Missing files are made, and a damaged cross index rebuilt, only by
    // the writer that holds the lock.
    const bool mayWrite = !readOnly && m_writeLock != nullptr;
    TryOpen(m_teams, sibling(L"kre"), create, readOnly);
    refuseEmpty(m_teams);
    m_sources.Open(sibling(L"krs"), create, readOnly);
    refuseEmpty(m_sources);
    m_annotators.Open(sibling(L"krc"), create, readOnly);
    refuseEmpty(m_annotators);
    m_teamIndex.Open(sibling(L"krj"), create, readOnly);
    m_gameData.Open(sibling(L"krg"), create, readOnly);
    if (!TryOpen(m_annotations, sibling(L"kra"), false, readOnly) && !readOnly) {
        if (mayWrite)
            m_annotations.Open(sibling(L"kra"), true, false);
        else
            m_repairPending = true;
    }
    refuseEmpty(m_annotations);
    std::wstring damage;
    bool crossIndex = TryOpen(m_crossSlots, sibling(L"cit"), false, readOnly, &damage) &&
        TryOpen(m_crossChains, sibling(L"cib"), false, readOnly, &damage);
    if (!damage.empty())
        Note(damage + (!mayWrite ? L"; name searches read the game records" : L"; the cross index is rebuilt"));
    if (const CBlockFile* cut = crossIndex ? CutCrossIndexFile() : nullptr) {
        // An interrupted update may have added names the index has no
        // slots for yet: that is no damage, and its repair is told.
        if (!marked)
            Note(cut->GetPath() + L": damaged: the cross index is cut short; " +
                 (!mayWrite ? L"name searches read the game records" : L"it is rebuilt"));
        crossIndex = false;
    }
    if (!crossIndex) {
        m_crossSlots.Close();
        m_crossChains.Close();
        if (!readOnly && !mayWrite) m_repairPending = true;
        if (mayWrite) {
            m_crossSlots.Open(sibling(L"cit"), true, false);
            m_crossChains.Open(sibling(L"cib"), true, false);
            RebuildCrossIndex(nullptr);
        }
    }
    OpenPositionIndex();
    damage.clear();
    if (!TryOpen(m_booster, sibling(L"krb"), false, readOnly, &damage) && !damage.empty())
        Note(damage + L"; position searches replay every game");
    TryOpen(m_gameIndex, sibling(L"krgi"), false, readOnly);
    // The small files every stored game reads from are served from memory;
    // each is read whole for that, so only up to a bound.
    for (CStreamFileBase* file : MirroredFiles()) {
        if (file->IsOpen() && file->Stream().GetLength() <= kMirrorLimit) file->MirrorInMemory();
    }
}

void CNativeGameDatabase::Note(const std::wstring& text, bool damage)
{
    if (std::find(m_notes.begin(), m_notes.end(), text) == m_notes.end()) m_notes.push_back(text);
    if (damage && std::find(m_damage.begin(), m_damage.end(), text) == m_damage.end()) m_damage.push_back(text);
}

std::vector<std::wstring> CNativeGameDatabase::TakeNotes()
{
    std::vector<std::wstring> fresh(m_notes.begin() + static_cast<std::ptrdiff_t>(m_notesTaken), m_notes.end());
    m_notesTaken = m_notes.size();
    return fresh;
}

CrossIndexLimits CNativeGameDatabase::NameLimits()
{
    CrossIndexLimits limits;
    limits.slots[kCrossPlayers] = m_players.GetSlotCount();
    limits.slots[kCrossTournaments] = m_tournaments.GetSlotCount();
    limits.slots[kCrossTeams] = m_teams.IsOpen() ? m_teams.GetSlotCount() : 0;
    limits.slots[kCrossSources] = m_sources.GetSlotCount();
    limits.slots[kCrossAnnotators] = m_annotators.GetSlotCount();
    return limits;
}

const CBlockFile* CNativeGameDatabase::CutCrossIndexFile()
{
    // A file of part blocks, or, with games, without even its header: its
    // chains are gone.
    for (CBlockFile* file : {&m_crossSlots, &m_crossChains}) {
        if (!HasWholeBlocks(*file) || (GetGameCount() > 0 && file->Stream().GetLength() == 0)) return file;
    }
    // A name record with games but no slot lost its chains. Slots the table
    // lacks for names without games are only a table written short.
    const int slots = m_crossSlots.GetBlockCount();
    if (slots >= NameLimits().Largest()) return nullptr;
    try {
        const bool whole = !HasGamesFrom(m_players, slots) && !HasGamesFrom(m_tournaments, slots) &&
            !(m_teams.IsOpen() && HasGamesFrom(m_teams, slots));
        return whole ? nullptr : &m_crossSlots;
    } catch (const CFileException&) {
        return &m_crossSlots;
    }
}

void CNativeGameDatabase::CheckCrossIndex()
{
    if (!HasCrossIndex()) return;
    // Only what is served from memory: a check must not read a large
    // family's files from the disk at every open.
    for (CStreamFileBase* file :
         {static_cast<CStreamFileBase*>(&m_headers), static_cast<CStreamFileBase*>(&m_teamIndex),
          static_cast<CStreamFileBase*>(&m_crossSlots), static_cast<CStreamFileBase*>(&m_crossChains)}) {
        if (file->IsOpen() && file->Stream().GetLength() > kMirrorLimit) return;
    }
    std::wstring damage;
    try {
        damage = CCrossIndex(m_crossSlots, m_crossChains)
                     .FindChainDamage(m_headers, m_teamIndex.IsOpen() ? &m_teamIndex : nullptr, NameLimits());
    } catch (const CFileException& error) {
        DropCrossIndex(error);
        return;
    }
    if (!damage.empty()) DropCrossIndex(CDamagedFileException(m_crossChains.GetPath(), damage));
}

void CNativeGameDatabase::DropCrossIndex(const CFileException& error)
{
    // Rebuilt by the writer of the moment only; without the lock the next
    // write reads the family again and rebuilds it.
    if (!IsReadOnly() && m_writeLock == nullptr) m_repairPending = true;
    if (!IsReadOnly() && m_writeLock != nullptr) {
        // Later writes keep the index in step only if it is whole again.
        Note(error.GetMessageText() + L"; the cross index is rebuilt");
        try {
            RebuildCrossIndex(nullptr);
            return;
        } catch (const CFileException&) {
            // closed below: the next writable open rebuilds it
        }
    } else {
        Note(error.GetMessageText() + L"; name searches read the game records");
    }
    m_crossSlots.Close();
    m_crossChains.Close();
}

std::vector<CStreamFileBase*> CNativeGameDatabase::MirroredFiles()
{
    return {&m_headers, &m_teamIndex,  &m_players,    &m_tournaments, &m_teams,
            &m_sources, &m_annotators, &m_crossSlots, &m_crossChains};
}

void CNativeGameDatabase::SetNameCaches(bool on)
{
    m_players.CacheSlots(on);
    m_tournaments.CacheSlots(on);
    m_teams.CacheSlots(on);
    m_sources.CacheSlots(on);
    m_annotators.CacheSlots(on);
}

void CNativeGameDatabase::BeginBulkAppend()
{
    if (m_writeLock == nullptr) TakeWriteLock(CFileWriteLock::DefaultWait());
    try {
        FollowWritePermission();
        UpdateMarkFacts facts;
        facts.kind = UpdateMarkFacts::Kind::Import;
        facts.gamesBefore = GetGameCount();
        BeginUpdate(facts);
    } catch (...) {
        ReleaseWriteLock();
        throw;
    }
    m_bulk = true;
    m_headers.DeferCount(true);
    for (CStreamFileBase* file : MirroredFiles())
        file->SetWriteBack(true);
    m_gameData.DeferHeader(true);
    m_annotations.DeferHeader(true);
    m_gameData.BufferAppends(true);
    m_annotations.BufferAppends(true);
    SetNameCaches(true);
}

void CNativeGameDatabase::EndBulkAppend(bool indexFollows)
{
    SetNameCaches(false);
    if (!m_bulk) return;
    m_bulk = false;
    // The lock taken by BeginBulkAppend goes with the end of the import.
    struct Release {
        CNativeGameDatabase& database;
        ~Release() { database.ReleaseWriteLock(); }
    } release{*this};
    try {
        // The records before the data file headers that state their length.
        m_gameData.BufferAppends(false);
        m_annotations.BufferAppends(false);
        m_gameData.DeferHeader(false);
        m_annotations.DeferHeader(false);
        // Everything the new records name is written before them, and the
        // count that makes them games last, once the rest is on the device.
        for (CStreamFileBase* file : MirroredFiles()) {
            if (file != &m_headers) file->SetWriteBack(false);
        }
        m_headers.SetWriteBack(false);
        FlushChangedFiles();
        // Said after a kill while the index is brought up to date: the games
        // are stored. Stale once this commit is undone, and removed then.
        if (indexFollows && GetGameCount() > m_gamesBeforeUpdate)
            WriteImportIndexNote(m_path, m_gamesBeforeUpdate, GetGameCount());
        m_headers.DeferCount(false);
        FlushChangedFiles();
    } catch (...) {
        RollBackUpdate();
        throw;
    }
    EndUpdate();
}

int CNativeGameDatabase::GetGameCount() { return m_headers.GetGameCount(); }

void CNativeGameDatabase::CheckNumber(int number)
{
    if (number < 0 || number >= GetGameCount()) throw CInvalidArgException(L"game number out of range");
}

TeamPair CNativeGameDatabase::ReadTeams(int number)
{
    return m_teamIndex.IsOpen() ? m_teamIndex.Read(number) : TeamPair();
}

void CNativeGameDatabase::DecodeRecord(const NativeRecord& record, const TeamPair& teams, CGameHeader& header)
{
    header = CGameHeader();
    header.m_deleted = record.IsDeleted() ? 1 : 0;
    const auto playerName = [this](int32_t slot) {
        return slot >= 0 && slot < m_players.GetSlotCount() ? m_players.ReadRecordAt(slot).FormatName()
                                                            : std::wstring();
    };
    header.m_white = playerName(record.white);
    header.m_black = playerName(record.black);
    if (record.tournament >= 0 && record.tournament < m_tournaments.GetSlotCount())
        header.m_event = m_tournaments.ReadRecordAt(record.tournament).GetEvent();
    const auto team = [this](int32_t slot) {
        return m_teams.IsOpen() && slot >= 0 && slot < m_teams.GetSlotCount() ? m_teams.ReadRecordAt(slot).GetTeam()
                                                                              : CGameTeamInfo();
    };
    header.m_whiteTeam = team(teams.white);
    header.m_blackTeam = team(teams.black);
    if (!record.IsGame()) return;
    header.m_whiteElo = record.whiteElo;
    header.m_blackElo = record.blackElo;
    header.m_eco = FormatEcoCode(record.eco);
    header.SetResult(GameResultFromNumber(record.result & 3)); // 3: none
    header.m_resultReason = 0;
    header.m_date = UnpackNameDate(record.date);
    header.m_round[0] = record.round;
    header.m_round[1] = record.subround;
    header.m_medals = record.medals;
}

void CNativeGameDatabase::ReadHeader(CGameHeader& header, int number)
{
    CheckNumber(number);
    DecodeRecord(m_headers.ReadRecord(number), ReadTeams(number), header);
}

bool CNativeGameDatabase::ReadGameContent(CGame& game, int number, bool withHeader, bool withAnnotations)
{
    CheckNumber(number);
    uint32_t offset = 0;
    NativeRecord record;
    const bool needRecord = withHeader || withAnnotations || !m_gameIndex.IsOpen() ||
        !m_gameIndex.ReadOffset(number, offset) || offset == 0;
    if (needRecord) {
        record = m_headers.ReadRecord(number);
        offset = record.gameDataOffset;
    }
    if (needRecord && !record.IsGame()) throw CInvalidArgException(L"not a game");
    const auto [slotOffset, slotLength] = m_headers.FindDataSlot(number, CNativeHeaderFile::Offset::GameData);
    bool whole = false;
    try {
        whole = m_gameData.ReadGameData(game, offset, slotOffset == offset ? slotLength : -1);
    } catch (const CFileException&) {
        // The game index may be what is damaged: the record's own offset.
        if (needRecord) throw;
        record = m_headers.ReadRecord(number);
        if (!record.IsGame() || record.gameDataOffset == offset) throw;
        whole =
            m_gameData.ReadGameData(game, record.gameDataOffset, slotOffset == record.gameDataOffset ? slotLength : -1);
    }
    if (withHeader) {
        CGameHeader header;
        DecodeRecord(record, ReadTeams(number), header);
        game.SetHeader(header);
    }
    if (withAnnotations && record.annotationOffset != 0 && m_annotations.IsOpen()) {
        const auto slot = m_headers.FindDataSlot(number, CNativeHeaderFile::Offset::Annotation);
        ReadAnnotations(m_annotations, game, number, record.annotationOffset, slot.second);
    }
    return whole;
}

void CNativeGameDatabase::ReadGame(CGame& game, int number)
{
    ReadGameContent(game, number, true, true);
    // Only a database that can be written replaces games (and readers of
    // many games, as exports, open read-only).
    if (!IsReadOnly()) RememberReadGame(number);
}

TeamPair CNativeGameDatabase::AddNames(const NativeHeaderNames& names, NativeRecord& record)
{
    record.white = m_players.AddGame(names.white);
    record.black = m_players.AddGame(names.black);
    record.tournament = m_tournaments.AddGame(names.tournament);
    record.annotator = m_annotators.AddGame(AnnotatorRecord());
    record.source = m_sources.AddGame(SourceRecord());
    TeamPair teams;
    if (!m_teams.IsOpen()) return teams;
    if (names.whiteTeam) teams.white = m_teams.AddGame(*names.whiteTeam);
    if (names.blackTeam) teams.black = m_teams.AddGame(*names.blackTeam);
    return teams;
}

NativePreparedGame CNativeGameDatabase::PrepareGame(const CGame& game, bool withSignature)
{
    NativePreparedGame prepared;
    const CGameHeader& header = game.Header();
    EncodeHeaderValues(header, prepared.record);
    SetHeaderNames(header, prepared.names);
    NativeRecord& record = prepared.record;
    record.medals = static_cast<uint16_t>(game.CollectMedals());
    const int plies = game.GetMainLine().GetSize();
    const int variationNodes = CountNodes(game) - plies;
    int counters[32] = {};
    game.CountAnnotations(counters);
    uint32_t flags = game.IsSetUp() ? 1u : 0u;
    if (variationNodes > 0) flags |= 2u;
    for (int type = 2; type < 32; ++type) {
        if (counters[type] > 0) flags |= 1u << type;
    }
    record.contentFlags = flags;
    uint16_t sizeFlags = variationNodes <= 50 ? 0 : variationNodes <= 300 ? 1 : variationNodes <= 1000 ? 2 : 3;
    const int thresholds[10] = {0, 0, 200, 9, 9, 5, 2, 9, 9, 5};
    for (int type = 2; type <= 9; ++type) {
        if (counters[type] > thresholds[type]) sizeFlags = static_cast<uint16_t>(sizeFlags | 1u << type);
    }
    record.contentSizeFlags = sizeFlags;
    record.moveCount = static_cast<uint8_t>((plies + 1) / 2);
    EncodeGameDataRecord(game, prepared.gameData);
    CountTagChanges(header, prepared.textChanges);
    prepared.wantsAnnotationBlock = !header.m_timeControl.IsEmpty() || game.HasAnnotations();
    AnnotationChanges annotationChanges;
    if (prepared.wantsAnnotationBlock)
        prepared.annotationCount = EncodeAnnotationRecords(game, prepared.annotationRecords, &annotationChanges);
    prepared.textChanges.charactersAsText += annotationChanges.charactersAsText;
    prepared.textChanges.clockReadingsCut += annotationChanges.clockReadingsCut;
    prepared.notes = DescribeNativeGameChanges(game, &annotationChanges);
    if (!prepared.notes.empty()) {
        prepared.white = header.m_white;
        prepared.black = header.m_black;
    }
    if (withSignature) prepared.signature = BuildGameSignature(game);
    return prepared;
}

void CNativeGameDatabase::AddToCrossIndex(const NativeRecord& record, const TeamPair& teams, int number, bool append)
{
    if (!HasCrossIndex()) return;
    CCrossIndex index(m_crossSlots, m_crossChains);
    // A player (or team) on both sides is listed once: appended twice, the
    // chain would hold the game twice, which reads as damage.
    const std::pair<int, int32_t> names[] = {{kCrossPlayers, record.white},
                                             {kCrossPlayers, record.black != record.white ? record.black : -1},
                                             {kCrossTournaments, record.tournament},
                                             {kCrossTeams, teams.white},
                                             {kCrossTeams, teams.black != teams.white ? teams.black : -1}};
    for (const auto& [kind, name] : names) {
        if (append)
            index.AppendToCrossIndex(kind, name, number);
        else
            index.AddToCrossIndex(kind, name, number);
    }
    index.CoverNames(NameLimits());
}

int CNativeGameDatabase::AppendGame(const CGame& game) { return AppendPreparedGame(PrepareGame(game, UseBooster())); }

int CNativeGameDatabase::AppendPreparedGame(const NativePreparedGame& game)
{
    const WriteHold hold(*this);
    const int number = GetGameCount();
    const uint64_t dataOffset = std::max<uint64_t>(m_gameData.GetLength(), kNativeDataHeaderSize);
    if (dataOffset > 0xFFFFFFFFu) throw CInvalidArgException(L"game data file full");
    UpdateMarkFacts facts;
    facts.kind = UpdateMarkFacts::Kind::Save;
    facts.gamesBefore = number;
    return Update(facts, [&] {
        NativeRecord record = game.record;
        const TeamPair teams = AddNames(game.names, record);
        m_gameData.WriteGameRecord(game.gameData, dataOffset, kAppendSlot);
        record.gameDataOffset = static_cast<uint32_t>(dataOffset);
        record.annotationOffset = 0;
        if (game.wantsAnnotationBlock && m_annotations.IsOpen()) {
            const uint64_t offset = std::max<uint64_t>(m_annotations.GetLength(), kNativeDataHeaderSize);
            WriteAnnotationBlock(m_annotations, game.annotationRecords, game.annotationCount, number, offset,
                                 kAppendSlot);
            if (m_annotations.GetLength() > offset) // a game of kinds never stored writes no block
                record.annotationOffset = static_cast<uint32_t>(offset);
        }
        m_teamIndex.Write(number, teams);
        AddToCrossIndex(record, teams, number, true);
        if (m_gameIndex.IsOpen()) m_gameIndex.WriteOffset(number, record.gameDataOffset);
        if (UseBooster()) m_booster.UpdateSignature(game.signature.value_or(BoosterSignature()), number);
        // The game shows last: its record, then the count that covers it.
        m_headers.WriteRecord(record, number);
        m_headers.SetGameCount(number + 1);
        m_textChanges += game.textChanges;
        if (!game.notes.empty()) ++m_textChanges.gamesNotKeptAsGiven;
        return number;
    });
}

void CNativeGameDatabase::ReleaseNameCounts(CPlayerFile& players, CTournamentFile& tournaments, CTeamFile& teamFile,
                                            const NativeRecord& record, const TeamPair& teams)
{
    const auto releasePlayer = [&players](int32_t slot) {
        if (slot < 0 || slot >= players.GetSlotCount()) return;
        PlayerRecord player = players.ReadRecordAt(slot);
        if (player.m_games > 0) {
            --player.m_games;
            players.ReplaceRecord(slot, player);
        }
    };
    releasePlayer(record.white);
    releasePlayer(record.black);
    if (record.tournament >= 0 && record.tournament < tournaments.GetSlotCount()) {
        TournamentRecord tournament = tournaments.ReadRecordAt(record.tournament);
        if (tournament.m_games > 0) {
            --tournament.m_games;
            tournaments.ReplaceRecord(record.tournament, tournament);
        }
    }
    for (const int32_t team : {teams.white, teams.black}) {
        if (teamFile.IsOpen() && team >= 0 && team < teamFile.GetSlotCount()) teamFile.RemoveGame(team);
    }
}

void CNativeGameDatabase::ReleaseNames(const NativeRecord& record, const TeamPair& teams, int number, bool chains)
{
    ReleaseNameCounts(m_players, m_tournaments, m_teams, record, teams);
    if (!chains || !HasCrossIndex()) return;
    CCrossIndex index(m_crossSlots, m_crossChains);
    index.RemoveFromCrossIndex(kCrossPlayers, record.white, number);
    if (record.black != record.white) index.RemoveFromCrossIndex(kCrossPlayers, record.black, number);
    index.RemoveFromCrossIndex(kCrossTournaments, record.tournament, number);
    index.RemoveFromCrossIndex(kCrossTeams, teams.white, number);
    if (teams.black != teams.white) index.RemoveFromCrossIndex(kCrossTeams, teams.black, number);
}

void CNativeGameDatabase::ReplaceGame(const CGame& game, int number)
{
    const WriteHold hold(*this);
    hold.RefuseIfRenumbered();
    CheckNumber(number);
    RefuseIfChangedSinceRead(number);
    const NativeRecord old = m_headers.ReadRecord(number);
    if (!old.IsGame()) throw CInvalidArgException(L"not a game");
    const NativePreparedGame prepared = PrepareGame(game, UseBooster());
    UpdateMarkFacts facts;
    facts.kind = UpdateMarkFacts::Kind::Replace;
    facts.gamesBefore = GetGameCount();
    facts.game = number;
    Update(facts, [&] { ReplacePreparedGame(prepared, old, number); });
    UpdateReadGame(number);
}

void CNativeGameDatabase::ReplaceHeader(const CGameHeader& header, int number)
{
    const WriteHold hold(*this);
    hold.RefuseIfRenumbered();
    CheckNumber(number);
    RefuseIfChangedSinceRead(number);
    NativeRecord record = m_headers.ReadRecord(number);
    if (!record.IsGame()) throw CInvalidArgException(L"not a game");
    UpdateMarkFacts facts;
    facts.kind = UpdateMarkFacts::Kind::Replace;
    facts.gamesBefore = GetGameCount();
    facts.game = number;
    Update(facts, [&] {
        ReleaseNames(record, ReadTeams(number), number, true);
        EncodeHeaderValues(header, record);
        NativeHeaderNames names;
        SetHeaderNames(header, names);
        // The record and its teams change in place through a journal, as a
        // replace of the game does: a power cut leaves the old header or
        // the new one, never a record naming slots not yet written.
        const TeamPair teams = AddNames(names, record);
        ReplaceRecord(record, teams, number);
        AddToCrossIndex(record, teams, number, false);
    });
    UpdateReadGame(number);
}

std::wstring CNativeGameDatabase::DescribeChangesOnWrite(const CGame& game)
{
    NativeTextChanges changes;
    CountTagChanges(game.Header(), changes);
    std::wstring text;
    if (!changes.tagsNotKept.empty()) {
        text = L"The database has no place for these tags of the game, which are not kept:";
        const wchar_t* separator = L" ";
        for (const auto& [name, games] : changes.tagsNotKept) {
            text += separator + name;
            separator = L", ";
        }
        text += L".";
    }
    if (!changes.tagFormsChanged.empty()) {
        if (!text.empty()) text += L" ";
        text += L"The database writes these tag values back in its own form:";
        const wchar_t* separator = L" ";
        for (const auto& [form, games] : changes.tagFormsChanged) {
            text += separator + form.first + L" as " + form.second;
            separator = L", ";
        }
        text += L".";
    }
    if (!changes.namesInLatin.empty()) {
        if (!text.empty()) text += L" ";
        text += L"Names outside its code page are written in Latin letters:";
        const wchar_t* separator = L" ";
        for (const auto& [given, stored] : changes.namesInLatin) {
            text += separator + given + L" as " + stored;
            separator = L"; ";
        }
        text += L".";
    }
    for (std::wstring note : DescribeNativeGameChanges(game)) {
        if (!text.empty()) text += L" ";
        note[0] = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(note[0])));
        text += note + L".";
    }
    return text;
}

void CNativeGameDatabase::DeleteGame(int number)
{
    const WriteHold hold(*this);
    hold.RefuseIfRenumbered();
    CheckNumber(number);
    const NativeRecord record = m_headers.ReadRecord(number);
    // One byte: on the device it is the old mark or the new one.
    WriteRecordFlags(m_headers, number, static_cast<uint8_t>(record.flags ^ kNativeDeletedMark));
    m_headers.FlushChanges();
}

int CNativeGameDatabase::DeleteGames(const std::vector<int>& numbers)
{
    const WriteHold hold(*this);
    hold.RefuseIfRenumbered();
    std::vector<int> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (const int number : sorted)
        CheckNumber(number);
    // The mark lists the games this deletion marks: a power cut part way
    // has the next open take their marks back.
    UpdateMarkFacts facts;
    facts.kind = UpdateMarkFacts::Kind::Delete;
    facts.gamesBefore = GetGameCount();
    for (const int number : sorted) {
        if (!m_headers.ReadRecord(number).IsDeleted()) facts.marked.push_back(number);
    }
    if (facts.marked.empty()) return 0;
    return Update(facts, [&] {
        for (const int number : facts.marked) {
            const NativeRecord record = m_headers.ReadRecord(number);
            WriteRecordFlags(m_headers, number, static_cast<uint8_t>(record.flags | kNativeDeletedMark));
        }
        return static_cast<int>(facts.marked.size());
    });
}

void CNativeGameDatabase::GetPlayerNames(std::vector<std::wstring>& names) { m_players.GetPlayerNames(names); }

void CNativeGameDatabase::GetEventNames(std::vector<std::wstring>& names) { m_tournaments.GetEventNames(names); }

void CNativeGameDatabase::GetSiteNames(std::vector<std::wstring>& names) { m_tournaments.GetSiteNames(names); }

int64_t CNativeGameDatabase::GetModificationTime()
{
    // Never earlier than the format's own epoch, 29 March 1982 01:01:01 local
    // time: callers compare the result against times they stored themselves.
    std::tm epoch{};
    epoch.tm_year = 1982 - 1900;
    epoch.tm_mon = 2;
    epoch.tm_mday = 29;
    epoch.tm_hour = 1;
    epoch.tm_min = 1;
    epoch.tm_sec = 1;
    epoch.tm_isdst = -1;
    int64_t latest = static_cast<int64_t>(std::mktime(&epoch));
    if (latest == -1) throw CInvalidArgException(L"the database epoch has no local time");
    for (const CFileBase* file : std::initializer_list<const CFileBase*>{
             &m_headers, &m_teamIndex, &m_gameData, &m_annotations, &m_players, &m_tournaments, &m_teams, &m_sources,
             &m_annotators, &m_crossSlots, &m_crossChains, &m_positionChains, &m_positionSlots, &m_booster,
             &m_gameIndex}) {
        if (file->IsOpen()) latest = std::max(latest, GetFileWriteTime(file->GetPath()));
    }
    if (m_positionKeys.IsOpen()) latest = std::max(latest, GetFileWriteTime(m_positionKeys.GetPath()));
    return latest;
}

void CNativeGameDatabase::RebuildCrossIndex(CProgressSink* progress)
{
    if (!HasCrossIndex()) return;
    CCrossIndex index(m_crossSlots, m_crossChains);
    index.RebuildCrossIndex(m_headers, m_teamIndex.IsOpen() ? &m_teamIndex : nullptr, NameLimits(), progress);
}

} // namespace talvorn

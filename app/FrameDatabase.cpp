/*
 * Keeps the frame's open game database together with its game list, sort order, search filter and
 * the number of the game on the board, and opens, browses, saves and replaces games with them.
 * While the games dialog runs, database and list are moved into its state; RunDialog takes back
 * whatever the dialog ends with. Run and RunBusy turn exceptions from database work into an error
 * box and a false result. The game number belongs to the content generation noted by
 * TakeGameNumber: when the file has been read again since, the two differ and the number is
 * dropped, as it may name another game.
 */
#include "app/FrameDatabase.h"

#include "app/FrameModel.h"
#include "app/OpenedFileKind.h"
#include "core/pgn/PgnFileText.h"
#include "core/pgn/PgnGame.h"
#include "databases/CreatedFamily.h"
#include "databases/FileFormats.h"
#include "databases/ListedGames.h"
#include "databases/native/NativeGameDatabase.h"
#include "databases/pgn/PgnGameDatabase.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/MemFile.h"
#include "platform/RegularFile.h"
#include "widgets/TextEllipsis.h"
#include "platform/Utf8.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <utility>
#include <vector>

namespace talvorn {

namespace {

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

// A CException's own text is preferred; when that is empty, or the exception is of another kind,
// what() is read as UTF-8.
std::wstring MessageOf(const std::exception& failure)
{
    if (const auto* own = dynamic_cast<const CException*>(&failure)) {
        std::wstring text = own->GetMessageText();
        if (!text.empty()) return text;
    }
    return Utf8ToWide(failure.what());
}

// Replaces the first "%s" only and inserts the value as plain text, so a percent sign in a file
// name is not taken for a format. Text without "%s" comes back unchanged.
std::wstring FillPercentS(std::wstring text, const std::wstring& value)
{
    if (const size_t at = text.find(L"%s"); at != std::wstring::npos) text.replace(at, 2, value);
    return text;
}

bool FileExists(const std::wstring& path)
{
    // The error_code form reports a failed check as "does not exist" instead of throwing.
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(WideToUtf8(path)), error);
}

std::wstring FileNameOf(std::wstring path)
{
    // The drive colon counts as a separator too, so "C:games.pgn" gives "games.pgn". A path that
    // ends in a separator gives an empty name.
    if (const size_t cut = path.find_last_of(L"\\/:"); cut != std::wstring::npos) path.erase(0, cut + 1);
    return path;
}

// What a save says in the status bar: "Saved: game 4 of games.pgn".
std::wstring SavedText(int number, const std::wstring& path)
{
    return L"Saved: game " + std::to_wstring(number + 1) + L" of " + FileNameOf(path);
}

} // namespace

std::wstring DescribeUnreadMove(const std::wstring& path, int number, const PgnUnreadMove& unread)
{
    // Game numbers count from 0 inside the program and from 1 in texts. The call goes to the
    // overload that takes a ready label, not back to this one.
    return talvorn::DescribeUnreadMove(L"Game " + std::to_wstring(number + 1) + L" of " + FileNameOf(path), unread);
}

// Collects the notes of a PGN or native database, one per line; other kinds give an empty text,
// which TellOpenWarnings passes over.
std::wstring TakeOpenWarnings(CGameDatabase& database)
{
    std::vector<std::wstring> lines;
    if (auto* pgn = dynamic_cast<CPGNGameDatabase*>(&database)) {
        for (const std::wstring& note : {pgn->SharingNote(), pgn->IndexNote()})
            if (!note.empty()) lines.push_back(note);
        for (std::wstring& note : pgn->TakeNotes())
            lines.push_back(std::move(note));
    }
    if (auto* native = dynamic_cast<CNativeGameDatabase*>(&database))
        for (std::wstring& note : native->TakeNotes())
            lines.push_back(std::move(note));
    std::wstring text;
    for (const std::wstring& line : lines)
        text += (text.empty() ? L"" : L"\n") + line;
    return text;
}

// Files are the same when device and inode agree, so another spelling of the path or a link still
// matches. Online addresses are compared as text without regard to case. An empty path, or a file
// that stat cannot reach, matches nothing, not even itself.
bool IsSameDatabasePath(const std::wstring& first, const std::wstring& second)
{
    const bool firstOnline = IsOnlineDatabaseUrl(first);
    if (firstOnline || IsOnlineDatabaseUrl(second)) return firstOnline && Lower(first) == Lower(second);
    struct stat a { };
    struct stat b { };
    if (first.empty() || second.empty()) return false;
    if (::stat(WideToUtf8(first).c_str(), &a) != 0 || ::stat(WideToUtf8(second).c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True only when the work ran to its end. What the work changed before it threw stays changed, so
// callers set their success flags as its last step. The special handlers must stand before the one
// for std::exception, since the first matching handler is taken.
template <class Work>
bool CFrameDatabase::Run(Work&& work)
{
    try {
        work();
        return true;
    } catch (const CDatabaseOpenDeclined&) {
        // The user cancelled: nothing to say.
        return false;
    } catch (const CFileException& failure) {
        std::wstring message = MessageOf(failure);
        // The databases take back what a write that ran out of room began.
        if (failure.m_cause == CFileException::diskFull) message += L"\nNothing was written: the file is as it was.";
        m_host.ShowError(message);
        return false;
    } catch (const std::exception& failure) {
        m_host.ShowError(MessageOf(failure));
        return false;
    }
}

// True says only that nothing was thrown: work that returns early counts as done too. Callers that
// can stop halfway therefore keep a flag of their own, such as `loaded`.
template <class Work>
bool CFrameDatabase::RunBusy(Work&& work)
{
    // The wait cursor ends before a failure is shown.
    return Run([&] { m_host.RunBusy(work); });
}

// Never returns null: a null from the opener becomes an exception that names the path. Callers
// must be inside Run, RunBusy or a handler of their own.
std::unique_ptr<CGameDatabase> CFrameDatabase::Open(const std::wstring& path, bool create, bool readOnly)
{
    std::unique_ptr<CGameDatabase> database =
        OpenGameDatabaseUnlessDeclined(path, m_host.OpenContext(), create, readOnly);
    if (!database) throw CInvalidArgException(CannotOpenFileMessage(path));
    return database;
}

// An empty path closes the database. A path to the database already open changes nothing, so its
// filter, list and game number survive. Throws when the new one cannot be opened.
void CFrameDatabase::SetCurrentDatabase(const std::wstring& path, bool create)
{
    if (m_database && IsSameDatabasePath(m_database->GetPath(), path)) return;
    if (!path.empty()) {
        // Opened into a local first: if this throws, the old database, its list and the game
        // number are still in place.
        std::unique_ptr<CGameDatabase> opened = Open(path, create, false);
        // The old list reads the old database: it goes first.
        m_list.reset();
        m_database = std::move(opened);
        m_list = std::make_unique<CAllGamesList>(m_database.get());
        m_order = {};
        m_openWarnings = TakeOpenWarnings(*m_database);
    } else {
        m_list.reset();
        m_database.reset();
        m_openWarnings.clear();
    }
    m_filter = CHeaderSearchMask();
    // -1 means that the game on the board is no game of the current database.
    m_gameNumber = -1;
}

// Shows no error box, unlike OpenDatabaseFile. A failure leaves the frame without a database,
// while an empty path succeeds with none open.
bool CFrameDatabase::OpenLastDatabase(const std::wstring& path)
{
    try {
        SetCurrentDatabase(path, false);
        return true;
    } catch (const std::exception&) {
        m_list.reset();
        m_database.reset();
        m_openWarnings.clear();
        m_gameNumber = -1;
        return false;
    }
}

void CFrameDatabase::OpenDatabaseFile(const std::wstring& path)
{
    bool opened = false;
    Run([&] {
        SetCurrentDatabase(path, false);
        opened = true;
    });
    // The dialog runs after Run has ended, so Run's handlers do not cover it. If the path was
    // already current, the dialog shows the database with its present order and filter.
    if (opened) ShowDatabaseDialog();
}

void CFrameDatabase::TellOpenWarnings()
{
    // The text is emptied as it is handed over, so the warnings of one opening are told once.
    if (!m_openWarnings.empty()) m_host.ShowInformation(std::exchange(m_openWarnings, std::wstring()));
}

// Lends the frame's own database to the dialog. The check for outside changes must come first: it
// needs m_database, which is null once moved, and it may replace the list, the order and the game
// number.
void CFrameDatabase::ShowDatabaseDialog()
{
    FollowOutsideChanges();
    CGamesDialogState state;
    state.m_database = std::move(m_database);
    state.m_list = std::move(m_list);
    state.m_order = m_order;
    state.m_filter = m_filter;
    RunDialog(std::move(state), true);
}

// Shows a database of the caller's, while the frame's own stays in m_database until the dialog is
// over. A null list is left to ListAllGamesWhenNone.
void CFrameDatabase::ShowDatabaseDialog(std::unique_ptr<CGameDatabase> database, std::unique_ptr<CGameIndexList> list,
                                        const CHeaderSearchMask& filter)
{
    CGamesDialogState state;
    state.m_database = std::move(database);
    state.m_list = std::move(list);
    state.m_filter = filter;
    RunDialog(std::move(state), false);
}

// Runs the dialog and afterwards makes the database it hands back the frame's current one, which
// need not be the one it was given. `frameHeldIt` says that the state came from the frame's
// members, so that the game number and the pending warnings belong to it.
void CFrameDatabase::RunDialog(CGamesDialogState state, bool frameHeldIt)
{
    if (frameHeldIt) TellOpenWarnings();
    // Noted now because the dialog may switch to another database; the comparison at the end
    // decides whether the game number still holds.
    const std::wstring before = state.m_database ? state.m_database->GetPath() : std::wstring();
    state.ListAllGamesWhenNone();
    state.m_gameNumber = frameHeldIt ? m_gameNumber : -1;
    state.m_notifier = &m_notifier;
    // While the dialog holds the frame's database, removals in it still move
    // the game number.
    m_lentPath = frameHeldIt ? before : std::wstring();
    const GamesDialogResult result = m_host.RunGamesDialog(state);
    m_lentPath.clear();
    if (result == GamesDialogResult::Failed) {
        // The dialog's objects go with it; a database the frame had lent it
        // is then gone.
        state.m_list.reset();
        state.m_database.reset();
        m_gameNumber = -1;
        return;
    }
    state.ListAllGamesWhenNone();
    // When the caller's own database was shown, these members still hold the frame's previous
    // pair, and the list must go before the database it reads.
    m_list.reset();
    m_database = std::move(state.m_database);
    // Read again while the dialog ran: the game number names the old file.
    if (m_database && m_gameNumber >= 0 && m_database->GetContentGeneration() != m_gameGeneration) m_gameNumber = -1;
    m_list = std::move(state.m_list);
    m_order = state.m_order;
    m_filter = state.m_filter;
    if (result == GamesDialogResult::Chosen) {
        const int number = state.m_gameNumber;
        if (number < 0 || !m_database) return;
        bool text = false;
        // Looking at the record can fail; the failure is then shown and nothing is loaded.
        if (!Run([&] { text = m_database->IsTextRecord(number); })) return;
        if (text)
            m_host.ShowTextRecord(number);
        else
            LoadCurrentDatabaseGame(number);
    } else {
        const std::wstring now = m_database ? m_database->GetPath() : std::wstring();
        // Compares texts, not files: two empty paths count as equal here, which IsSameDatabasePath
        // would deny.
        if (Lower(now) != Lower(before)) m_gameNumber = -1;
    }
}

// While the dialog holds the frame's database, m_database is null and m_lentPath stands in for it.
// Equal texts match at once, even where the file can no longer be looked up.
bool CFrameDatabase::IsNumberedDatabase(const std::wstring& path) const
{
    const std::wstring numbered = m_database ? m_database->GetPath() : m_lentPath;
    if (numbered.empty() || path.empty()) return false;
    return numbered == path || IsSameDatabasePath(numbered, path);
}

// With `removed` false the numbering has not shifted, so the game number stays.
void CFrameDatabase::OnGameDeleted(const std::wstring& path, int number, bool removed)
{
    if (removed && m_gameNumber >= 0 && IsNumberedDatabase(path))
        m_gameNumber = FollowRemovedGames(m_gameNumber, {number});
}

void CFrameDatabase::OnGamesRemoved(const std::wstring& path, const std::vector<int>& removed)
{
    if (m_gameNumber >= 0 && IsNumberedDatabase(path)) m_gameNumber = FollowRemovedGames(m_gameNumber, removed);
}

// Reads a game of the current database onto the board. A game with an unreadable move is loaded up
// to that move and the damage told afterwards; one whose start cannot be read leaves the board
// alone. The number is taken only once SetGame has accepted the game.
void CFrameDatabase::LoadCurrentDatabaseGame(int number)
{
    if (!m_host.ConfirmReplaceGame() || !m_database) return;
    std::optional<PgnUnreadMove> unread;
    bool loaded = false;
    RunBusy([&] {
        CGame game;
        unread = ReadGameUpToDamage(*m_database, game, number);
        if (unread && !unread->startProblem.empty()) return; // the current game stays
        // After a position search the game opens at the position looked for. A null line means
        // that the position was not found, and the game is not moved.
        if (m_filter.m_positionSearch) {
            const CGamePathEntry at = game.FindPosition(m_filter.m_position);
            if (at.line != nullptr) game.GoToNode(*at.line, at.count);
        }
        loaded = m_host.SetGame(game);
        if (loaded) TakeGameNumber(number);
    });
    // Told after RunBusy, when the wait cursor is gone. A user who kept the old game hears nothing
    // of damage in the refused one.
    if (unread && (loaded || !unread->startProblem.empty()))
        m_host.ShowError(DescribeUnreadMove(m_database->GetPath(), number, *unread));
}

// Searches the given database, or the current one when null, and shows the hits. If the search
// fails, the frame's own database and list are untouched.
void CFrameDatabase::SearchAndShowDatabase(std::unique_ptr<CGameDatabase> database, const CHeaderSearchMask& filter)
{
    // Without a database of its own the search runs on the current one.
    const bool own = database == nullptr;
    CGameDatabase* searched = own ? m_database.get() : database.get();
    if (searched == nullptr) return;
    std::unique_ptr<CGameIndexList> found;
    const bool searchedOk = RunBusy([&] { found = searched->Search(filter); });
    if (!searchedOk) return; // a database of the caller's is deleted here
    if (own) {
        CGamesDialogState state;
        // Moving the pointer does not move the database object, so the list just found still reads
        // a valid one.
        state.m_database = std::move(m_database);
        m_list.reset();
        state.m_list = std::move(found);
        state.m_filter = filter;
        RunDialog(std::move(state), true);
    } else {
        ShowDatabaseDialog(std::move(database), std::move(found), filter);
    }
}

bool CFrameDatabase::CanStepListedGames() const { return m_list && m_gameNumber >= 0 && m_database; }

void CFrameDatabase::LoadListedGame(int step)
{
    // Must run before the test below: it may drop the game number, and then there is no place in
    // the list to step from.
    FollowOutsideChanges();
    if (!CanStepListedGames() || !m_host.CanReplaceGame()) return;
    int next = -1;
    if (!RunBusy([&] { next = FindNextListedGame(*m_database, *m_list, m_gameNumber, step); })) return;
    // `next` is still negative when the list holds no further game that way, and then nothing
    // happens.
    if (next >= 0) LoadCurrentDatabaseGame(next);
}

bool CFrameDatabase::CanSaveGame() const { return m_database && !m_database->IsReadOnly(); }

bool CFrameDatabase::CanReplaceGameInDatabase() const { return CanSaveGame() && m_gameNumber >= 0; }

// Builds the command's text with the database's file name, shortened until `fits` accepts it; a
// null `fits` means unlimited room.
std::wstring CFrameDatabase::SaveGameText(const std::function<bool(std::wstring_view)>& fits)
{
    const std::wstring format = m_host.LoadString(kStringSaveGameTo);
    // Without a database the arrow would point at nothing: the command's
    // name alone.
    if (!m_database) return format.substr(0, format.find(L"->%s"));
    const std::wstring name = FileNameOf(m_database->GetPath());
    const auto filled = [&](std::wstring_view shown) { return FillPercentS(format, std::wstring(shown)); };
    if (!fits || fits(filled(name))) return filled(name);
    // Short of room the extension goes first, then the name's middle.
    const size_t dot = name.rfind(L'.');
    // Only the last extension goes: "club.2.pgn" becomes "club.2". A name such as ".pgn", whose
    // only dot comes first, stays whole.
    const std::wstring stem = dot != std::wstring::npos && dot > 0 ? name.substr(0, dot) : name;
    // The test measures the whole command text, not just the name put into it.
    return filled(EllipsizeMiddle(stem, [&](std::wstring_view shown) { return fits(filled(shown)); }));
}

// Ties the number to the database's present state: the generation shows a later re-read in this
// run, and the header's fingerprint lets RestoreGameOrigin check the game in a later one. A
// fingerprint of 0 means none, as for a database without a local file.
void CFrameDatabase::TakeGameNumber(int number)
{
    m_gameNumber = number;
    m_gameGeneration = m_database ? m_database->GetContentGeneration() : 0;
    m_gameHeaderPrint = 0;
    if (!m_database || !m_database->HasCapability(kCapabilityLocalFile)) return;
    try {
        CGameHeader header;
        m_database->ReadHeader(header, number);
        m_gameHeaderPrint = HeaderFingerprint(header);
    } catch (const std::exception&) {
        // Without a fingerprint the number does not outlive the program.
    }
}

// Gives nothing unless the number still holds and has a fingerprint, because RestoreGameOrigin
// could not confirm it otherwise.
std::optional<CGameOrigin> CFrameDatabase::GetGameOrigin() const
{
    if (!m_database || m_gameNumber < 0 || m_gameHeaderPrint == 0 ||
        m_database->GetContentGeneration() != m_gameGeneration)
        return std::nullopt;
    return CGameOrigin{m_database->GetPath(), m_gameNumber, m_gameHeaderPrint};
}

// Needs the database open already. The number is accepted only if file, range and header
// fingerprint all agree; any mismatch leaves it at -1.
bool CFrameDatabase::RestoreGameOrigin(const CGameOrigin& origin)
{
    m_gameNumber = -1;
    if (!m_database || origin.m_number < 0 || !IsSameDatabasePath(m_database->GetPath(), origin.m_database))
        return false;
    try {
        // The range test stands first, so IsTextRecord is not asked about a number past the end.
        if (origin.m_number >= m_database->GetGameCount() || m_database->IsTextRecord(origin.m_number)) return false;
    } catch (const std::exception&) {
        return false;
    }
    TakeGameNumber(origin.m_number);
    // Two zeros would be equal as well, but they only say that neither side has a fingerprint.
    if (m_gameHeaderPrint == origin.m_headerPrint && m_gameHeaderPrint != 0) return true;
    m_gameNumber = -1;
    return false;
}

// True means that writing may go on. It is also true without a database, so callers must test for
// one themselves.
bool CFrameDatabase::SaysWhyReadOnly()
{
    if (!m_database) return true;
    // Decided now, not when the database was opened: its owner may have
    // given or taken write access since.
    if (!Run([&] { m_database->RecheckWritable(); })) return false;
    if (!m_database->IsReadOnly()) return true;
    m_host.ShowError(m_database->DescribeReadOnly());
    return false;
}

// Drops what was tied to the old numbering after a re-read; the database stays open and must not
// be null. The filter keeps its criteria but is switched off, as the new list shows all games.
void CFrameDatabase::ForgetOldFile()
{
    m_list.reset();
    m_list = std::make_unique<CAllGamesList>(m_database.get());
    m_order = {};
    m_filter.m_enabled = false;
    m_gameNumber = -1;
}

void CFrameDatabase::FollowOutsideChanges()
{
    if (!m_database) return;
    OutsideChange change = OutsideChange::None;
    const bool checked = Run([&] { change = m_database->CheckForOutsideChanges(); });
    // Catches a re-read that happened earlier, in some other call, which the check just made no
    // longer reports.
    const bool stale = m_gameNumber >= 0 && m_database->GetContentGeneration() != m_gameGeneration;
    // A failed check has already been shown by Run, and list and number stay as they were.
    if (!checked || (change != OutsideChange::ReadAgain && !stale)) return;
    ForgetOldFile();
    if (change == OutsideChange::ReadAgain)
        m_host.ShowInformation(FileNameOf(m_database->GetPath()) +
                               L" was changed by another program and has been read again. The game on the board is "
                               L"no longer one of its games: Save Game adds it as a new game.");
}

void CFrameDatabase::SaveGame()
{
    if (!OffersSaveGame() || !SaysWhyReadOnly()) return;
    // Noted before the append, which may itself read a changed file again; the comparison below
    // finds that out, even when the append failed.
    const uint64_t generation = m_database->GetContentGeneration();
    const std::wstring path = m_database->GetPath();
    const std::wstring changes = m_database->DescribeChangesOnWrite(m_host.GetGameForWriting());
    int number = -1;
    const bool saved = RunBusy([&] { number = m_database->AppendGame(m_host.GetGameForWriting()); });
    if (m_database && m_database->GetContentGeneration() != generation) {
        ForgetOldFile();
        if (saved)
            m_host.ShowInformation(FileNameOf(m_database->GetPath()) +
                                   L" was changed by another program since it was read: it has been read again, and "
                                   L"the game was added to it as it is now.");
    }
    if (saved) {
        // Must follow ForgetOldFile, which sets the number to -1.
        TakeGameNumber(number);
        m_host.OnGameSaved(SavedText(number, path));
        TellChangesOnWrite(changes, path);
    }
}

void CFrameDatabase::TellChangesOnWrite(const std::wstring& changes, const std::wstring& path)
{
    if (!changes.empty()) m_host.ShowInformation(L"The game was saved into " + FileNameOf(path) + L". " + changes);
}

// Writes the game over the one it was loaded from. Needs a database and a game number of 0 or
// more. If the number can no longer be relied on, nothing is replaced and the user is pointed to
// Save Game.
bool CFrameDatabase::ReplaceLoadedGame(const CGame& game)
{
    // Read again since the game was loaded, before or now: its number may
    // name another game.
    bool stale = m_database->GetContentGeneration() != m_gameGeneration;
    const std::wstring path = m_database->GetPath();
    const std::wstring changes = m_database->DescribeChangesOnWrite(game);
    const bool replaced = !stale && RunBusy([&] {
        try {
            m_database->ReplaceGame(game, m_gameNumber);
        } catch (const CDatabaseChangedException&) {
            // Caught here and not left to Run, so that one box can tell both the change and the
            // way out. RunBusy then returns true, which is why `stale` is tested first.
            stale = true;
        }
    });
    if (stale) {
        m_host.ShowError(CDatabaseChangedException(m_database->GetPath()).GetMessageText() +
                         L" Save Game adds the game on the board to it as a new game.");
        ForgetOldFile();
        return false;
    }
    // The write failed for another reason, but the file was read again on the way, so the old list
    // and number must go all the same.
    if (!replaced && m_database && m_database->GetContentGeneration() != m_gameGeneration) ForgetOldFile();
    if (replaced) {
        // The header written is the one the number stands for now.
        TakeGameNumber(m_gameNumber);
        TellChangesOnWrite(changes, path);
    }
    return replaced && !stale;
}

void CFrameDatabase::ReplaceGame()
{
    if (!OffersReplaceGame() || !SaysWhyReadOnly()) return;
    if (ReplaceLoadedGame(m_host.GetGameForWriting()))
        m_host.OnGameSaved(SavedText(m_gameNumber, m_database->GetPath()));
}

// Replaces the loaded game when it has a number, appends it when it has none, and asks for a file
// when there is no writable database. True only when the game was written.
bool CFrameDatabase::SaveChanges()
{
    const CGame& game = m_host.GetGameForWriting();
    bool saved = false;
    if (CanReplaceGameInDatabase()) {
        saved = ReplaceLoadedGame(game);
    } else if (CanSaveGame()) {
        const std::wstring path = m_database->GetPath();
        const std::wstring changes = m_database->DescribeChangesOnWrite(game);
        int number = -1;
        saved = RunBusy([&] { number = m_database->AppendGame(game); });
        if (saved) TakeGameNumber(number);
        if (saved) TellChangesOnWrite(changes, path);
    } else {
        // SaveAsNewGame reports the save itself, so the line at the end must not do it again.
        return SaveAsNewGame();
    }
    if (saved) m_host.OnGameSaved(SavedText(m_gameNumber, m_database->GetPath()));
    return saved;
}

// The chosen file does not become the current database, and the game number stays as it is. False
// when the user cancels or the write fails.
bool CFrameDatabase::SaveAsNewGame()
{
    const std::wstring path = m_host.ChooseDatabaseFile(kSaveDbDialogName);
    if (path.empty()) return false;
    std::wstring changes;
    int number = -1;
    const bool saved = RunBusy([&] {
        // The current database's own file is appended to through the open
        // object: a second one would write where the open one's count does
        // not look, and its next append would overwrite the game.
        if (m_database && IsSameDatabasePath(m_database->GetPath(), path)) {
            changes = m_database->DescribeChangesOnWrite(m_host.GetGameForWriting());
            number = m_database->AppendGame(m_host.GetGameForWriting());
            return;
        }
        // A file made here for the game goes again, before the failure is
        // told, when the game cannot be written into it (a full disk).
        CCreatedFamily created(WideToUtf8(path));
        {
            // The inner block closes the target before `created` keeps the file. When the append
            // throws, Keep is skipped and the target is still closed before `created` goes.
            std::unique_ptr<CGameDatabase> target = Open(path, true, false);
            changes = target->DescribeChangesOnWrite(m_host.GetGameForWriting());
            number = target->AppendGame(m_host.GetGameForWriting());
        }
        created.Keep();
    });
    if (saved) {
        m_host.OnGameSaved(SavedText(number, path));
        TellChangesOnWrite(changes, path);
    }
    return saved;
}

void CFrameDatabase::NewDatabase()
{
    const std::wstring path = m_host.ChooseDatabaseFile(kSaveDbDialogName);
    if (path.empty()) return;
    // Must be asked before the opening, which makes the file. Choosing an existing database just
    // opens it, without the message that one was created.
    const bool existed = FileExists(path);
    bool made = false;
    Run([&] {
        SetCurrentDatabase(path, true);
        made = true;
    });
    if (made && !existed) m_host.ShowInformation(FillPercentS(m_host.LoadString(kStringDatabaseCreated), path));
}

// An online database that is already current is shown with its filter and order. Otherwise a new
// one is made, and it becomes the current database when the dialog hands it back.
void CFrameDatabase::OnlineDatabase()
{
    if (m_database && IsOnlineDatabaseUrl(m_database->GetPath())) {
        ShowDatabaseDialog();
        return;
    }
    std::unique_ptr<CGameDatabase> online;
    Run([&] { online = m_host.MakeOnlineDatabase(); });
    if (online) ShowDatabaseDialog(std::move(online), nullptr, CHeaderSearchMask());
}

void CFrameDatabase::OpenFile(const std::wstring& path)
{
    switch (GetOpenedFileKind(path)) {
    case OpenedFileKind::Document: m_host.ShowTextDocument(path); break;
    case OpenedFileKind::Database:
        // A document leaves the board alone and opens at any time; a database waits until the game
        // may be replaced.
        if (m_host.CanReplaceGame()) OpenDatabaseFile(path);
        break;
    default:
        // Named to the program (a double click on a book, say): never
        // passed over in silence.
        m_host.ShowError(CannotOpenFileMessage(path));
        break;
    }
}

// Loads a game named by a link and goes to the move with the given ordinal. The current database
// is read through the open object, and the game gets its number; any other is opened read-only for
// this one reading, and the game then has no number.
void CFrameDatabase::LoadDatabaseGame(const std::wstring& path, int number, int ordinal)
{
    if (path.empty() || !m_host.CanReplaceGame() || !m_host.ConfirmReplaceGame()) return;
    std::optional<PgnUnreadMove> unread;
    bool loaded = false;
    RunBusy([&] {
        CGame game;
        const bool current = m_database && IsSameDatabasePath(m_database->GetPath(), path);
        // A link names a database to read from: one that does not exist is
        // not made.
        if (!current && !IsOnlineDatabaseUrl(path) && !FileExists(path)) CFileException::ThrowErrno(ENOENT, path);
        std::unique_ptr<CGameDatabase> other = current ? nullptr : Open(path, false, true);
        CGameDatabase& source = current ? *m_database : *other;
        // Valid numbers run from 0 to count - 1. With 3 games, number 3 is refused with "holds 3
        // games: there is no game 4."
        if (const int count = source.GetGameCount(); number < 0 || number >= count) {
            // Numbered from 1, as the games list and the links write them.
            throw CInvalidArgException(Utf8ToWide(std::filesystem::path(WideToUtf8(path)).filename().string()) +
                                       L" holds " + std::to_wstring(count) + L" games: there is no game " +
                                       std::to_wstring(number + 1) + L".");
        }
        unread = ReadGameUpToDamage(source, game, number);
        if (unread && !unread->startProblem.empty()) return; // the current game stays
        game.GoToNodeOrdinal(ordinal);
        loaded = m_host.SetGame(game);
        if (loaded) {
            if (current)
                TakeGameNumber(number);
            else
                m_gameNumber = -1;
        }
    });
    if (unread && (loaded || !unread->startProblem.empty()))
        m_host.ShowError(DescribeUnreadMove(path, number, *unread));
}

// Searches for the position online when the online book is current, even if a local database is
// open, and else in the current database. With neither, nothing happens. A minimum rating of 0
// means no limit and leaves the mask's default.
void CFrameDatabase::OnLookupPosition(int minimumRating, const CPosition& position)
{
    CHeaderSearchMask filter;
    filter.m_positionSearch = true;
    filter.m_position = position;
    if (minimumRating != 0) filter.m_ratingMin = minimumRating;
    if (m_host.IsOnlineBookCurrent()) {
        std::unique_ptr<CGameDatabase> online;
        Run([&] { online = m_host.MakeOnlineDatabase(); });
        if (online) SearchAndShowDatabase(std::move(online), filter);
    } else if (m_database) {
        SearchAndShowDatabase(nullptr, filter);
    }
}

void CFrameDatabase::LoadSettings(const CSettingsStore& settings)
{
    // Comes before the filter is read, because opening a database resets m_filter.
    OpenLastDatabase(settings.GetString(kLastDbKey));
    const SettingBlob& stored = settings.GetBlob(kDbFilterKey);
    m_filter = CHeaderSearchMask();
    if (!stored.empty()) {
        try {
            CMemFile stream(stored.data(), stored.size());
            m_filter.Load(stream);
        } catch (const std::exception&) {
            // A load that failed halfway may have filled part of the mask, so it starts afresh.
            m_filter = CHeaderSearchMask();
        }
    }
    // The stored criteria come back for the user to reuse, but the list just opened shows all
    // games.
    m_filter.m_enabled = false;
}

void CFrameDatabase::StoreSettings(CSettingsStore& settings) const
{
    // Without a database an empty path is stored, which OpenLastDatabase takes as "none open".
    settings.SetString(kLastDbKey, m_database ? m_database->GetPath() : std::wstring());
    CMemFile stream;
    m_filter.Save(stream);
    settings.SetBlob(kDbFilterKey, stream.Bytes().data(), stream.Bytes().size());
}

} // namespace talvorn

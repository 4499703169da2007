#pragma once
// The main frame's game and database file commands without a window: the
// current database with its game list, filter and game number, the games
// dialog, saving, replacing and appending games, stepping through the listed
// games, new and online databases, opening a file by path, loading one game
// of a database by number, position look-ups and the backup of the current
// game in "autosave.pgn". Everything the user sees (dialogs, messages, the
// game made current) goes through the host the frame hands in, so the rules
// are tested without a display.

#include "app/GameBackup.h"
#include "app/UnwrittenFiles.h"
#include "core/chess/Game.h"
#include "core/pgn/PgnReader.h"
#include "core/util/SettingsStore.h"
#include "databases/DatabaseNotifier.h"
#include "databases/FormatFactory.h"
#include "databases/GameDatabase.h"
#include "databases/GameIndexList.h"
#include "databases/HeaderSearchMask.h"
#include "dialogs/DBDialogState.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace talvorn {

inline constexpr const wchar_t* kDbFilterKey = L"ChessFrame:DBFilter";
inline constexpr const wchar_t* kSaveDbDialogName = L"SaveDBDialog";
// "Save Game->%s" and "Database %s was successfully created. ...".
inline constexpr unsigned kStringSaveGameTo = 108;
inline constexpr unsigned kStringDatabaseCreated = 303;

// How the games dialog ended: it could not run (its objects are gone), a
// game was chosen, or it was closed without one.
enum class GamesDialogResult { Failed, Chosen, Closed };

// What the file commands need of the frame and of the user.
class IFrameDatabaseHost {
public:
    virtual ~IFrameDatabaseHost() = default;
    // Whether a command may replace the game now (the lesson lock).
    virtual bool CanReplaceGame() = 0;
    // Makes the game the frame's, resetting analysis and leaving a media
    // layout. The frame forgets its game number (a new game came from
    // nowhere); loads of a database set it afterwards. False when the user
    // kept the changed game the frame has.
    virtual bool SetGame(const CGame& game) = 0;
    // Whether the frame's game may be replaced now: a changed game only once
    // the user saved or discarded its changes. Asked before a game is read,
    // so a game saved over the one to be read is read as saved.
    virtual bool ConfirmReplaceGame() = 0;
    // The frame's game was written to a database: it counts as unchanged,
    // and the status bar says where ("Saved: game 4 of games.pgn").
    virtual void OnGameSaved(const std::wstring& said) = 0;
    // Runs `work` under the wait cursor.
    virtual void RunBusy(const std::function<void()>& work) = 0;
    // The training game while a problem runs, else the frame's game.
    virtual const CGame& GetGameForWriting() = 0;
    // The book pane shows the online book.
    virtual bool IsOnlineBookCurrent() = 0;
    virtual GamesDialogResult RunGamesDialog(CGamesDialogState& state) = 0;
    // The file dialog in save mode under the settings name; empty when cancelled.
    virtual std::wstring ChooseDatabaseFile(const wchar_t* settingsName) = 0;
    virtual void ShowError(const std::wstring& message) = 0;
    virtual void ShowInformation(const std::wstring& message) = 0;
    virtual void ShowTextDocument(const std::wstring& path) = 0;
    virtual void ShowTextRecord(int number) = 0;
    virtual std::wstring LoadString(unsigned id) = 0;
    // Password, overwrite question, progress and the archive size limit.
    virtual CDatabaseOpenContext& OpenContext() = 0;
    // A new online database on the configured server.
    virtual std::unique_ptr<CGameDatabase> MakeOnlineDatabase() = 0;
};

// The message that game `number` of the database at path was loaded only up
// to the move that could not be read.
std::wstring DescribeUnreadMove(const std::wstring& path, int number, const PgnUnreadMove& unread);

// What a database said as it opened that its user should know, one line
// each, in the words dbtool prints: why a PGN file's index could not be used
// (it is then rebuilt in memory at every open), the damage a native
// database worked around. Each is taken, so told once; empty when none.
std::wstring TakeOpenWarnings(CGameDatabase& database);

// Whether two database paths name the same database: web addresses by their
// text (letter case ignored), files by device and inode.
bool IsSameDatabasePath(const std::wstring& first, const std::wstring& second);

// The game number follows the games the games list removes from the
// database it came from (-1 once its own game is removed), so Replace Game
// writes over the game that was loaded.
class CFrameDatabase : private IDatabaseListener {
public:
    explicit CFrameDatabase(IFrameDatabaseHost& host)
        : m_host(host), m_notifierSubscription(m_notifier.Subscribe(*this))
    { }

    CGameDatabase* GetCurrentDatabase() const { return m_database.get(); }
    CGameIndexList* GetGameList() const { return m_list.get(); }
    CHeaderSearchMask& GetFilter() { return m_filter; }
    int GetGameNumber() const { return m_gameNumber; }
    // The frame's game no longer came from the current database.
    void ForgetGameNumber() { m_gameNumber = -1; }
    // The game of a database file the frame's game is, for the backup;
    // nothing for a game of no database, of an online one, or one whose
    // number no longer holds.
    std::optional<CGameOrigin> GetGameOrigin() const;
    // After a restart: the frame's game is that game again when the current
    // database is its file and still holds it under the number (its header
    // as it was). False otherwise; the game number is then -1.
    bool RestoreGameOrigin(const CGameOrigin& origin);
    CDatabaseNotifier& GetDatabaseNotifier() { return m_notifier; }

    // Throws when the path cannot be opened; the state is then unchanged.
    void SetCurrentDatabase(const std::wstring& path, bool create);
    // Failures leave no database and nothing shown; false then.
    bool OpenLastDatabase(const std::wstring& path);
    void OpenDatabaseFile(const std::wstring& path);
    // The games dialog on the frame's own database, list and filter.
    void ShowDatabaseDialog();
    // The games dialog on `database` (the frame's current one when it is
    // that object) with `list` (all games when null) and `filter`.
    void ShowDatabaseDialog(std::unique_ptr<CGameDatabase> database, std::unique_ptr<CGameIndexList> list,
                            const CHeaderSearchMask& filter);
    void SearchAndShowDatabase(std::unique_ptr<CGameDatabase> database, const CHeaderSearchMask& filter);
    void LoadListedGame(int step);
    void OpenFile(const std::wstring& path);
    // The game of a database by number, at the move of the depth-first
    // ordinal. Another database than the current one is opened read-only
    // and only when it exists.
    void LoadDatabaseGame(const std::wstring& path, int number, int ordinal);
    void OnLookupPosition(int minimumRating, const CPosition& position);

    // Commands 32895, 32894, 32787, 302, 32988.
    void SaveGame();
    void ReplaceGame();
    // False when nothing was written (cancelled, or an error shown).
    bool SaveAsNewGame();
    void NewDatabase();
    void OnlineDatabase();
    // The frame's changed game written before it is replaced: over the game
    // it was loaded from, else appended to the current database, else into
    // a file the user chooses. False when nothing was written.
    bool SaveChanges();
    // Updates.
    bool CanStepListedGames() const;
    // A game can be written into the current database.
    bool CanSaveGame() const;
    bool CanReplaceGameInDatabase() const;
    // Save Game and Replace Game are offered: also for a read-only
    // database, whose commands then say why nothing can be written.
    bool OffersSaveGame() const { return m_database != nullptr; }
    bool OffersReplaceGame() const { return m_database && m_gameNumber >= 0; }

    // Brings the current database up to date with what another program
    // wrote since it was read: games appended show in the list; a file
    // replaced or rewritten is read again, its list shows all its games, the
    // game number of the game on the board is forgotten (it may name another
    // game now) and the user is told.
    void FollowOutsideChanges();
    // "Save Game->%s" filled with the current database's file name; until
    // `fits` accepts the whole text the name loses its extension, then its
    // middle for an ellipsis. "Save Game" without a database.
    std::wstring SaveGameText(const std::function<bool(std::wstring_view)>& fits = {});

    // "ChessFrame:LastDB" (opened with OpenLastDatabase) and
    // "ChessFrame:DBFilter" (its enabled flag cleared).
    void LoadSettings(const CSettingsStore& settings);
    void StoreSettings(CSettingsStore& settings) const;

private:
    // Runs a user's command: its failure shows its message.
    // Returns whether it ran without failing.
    template <class Work>
    bool Run(Work&& work);
    // The same under the wait cursor.
    template <class Work>
    bool RunBusy(Work&& work);
    // Reads game `number` of the current database, applies the filter's
    // position search and makes it the frame's game (under the wait cursor,
    // once the frame's changed game may go).
    void LoadCurrentDatabaseGame(int number);
    // The game on the board is game `number` of the current database.
    void TakeGameNumber(int number);
    // Refuses a write into a read-only database with a message; true when
    // the database can be written.
    bool SaysWhyReadOnly();
    // After the database was read again: all its games listed, the game
    // number forgotten.
    void ForgetOldFile();
    // Replace Game of the game on the board; false when nothing was written
    // (the failure shown).
    bool ReplaceLoadedGame(const CGame& game);
    // Once a game is written: what the database could not keep of it
    // (CGameDatabase::DescribeChangesOnWrite), told in one message.
    void TellChangesOnWrite(const std::wstring& changes, const std::wstring& path);
    std::unique_ptr<CGameDatabase> Open(const std::wstring& path, bool create, bool readOnly);
    // frameHeldIt: the state's database is the frame's own, lent to the
    // dialog (a failing dialog then leaves the frame without one).
    void RunDialog(CGamesDialogState state, bool frameHeldIt);
    // Shows what the current database said as it opened, once.
    void TellOpenWarnings();

    void OnGameDeleted(const std::wstring& path, int number, bool removed) override;
    void OnGamesRemoved(const std::wstring& path, const std::vector<int>& removed) override;
    // Whether path names the database the game number belongs to: the
    // current one, or the one lent to the games dialog while it runs.
    bool IsNumberedDatabase(const std::wstring& path) const;

    IFrameDatabaseHost& m_host;
    std::unique_ptr<CGameDatabase> m_database;
    std::unique_ptr<CGameIndexList> m_list;
    // The order m_list was last shown in (its sort arrow).
    CGamesListOrder m_order;
    CHeaderSearchMask m_filter;
    int m_gameNumber = -1;
    // The database's content generation when the game number was taken.
    uint64_t m_gameGeneration = 0;
    // HeaderFingerprint of the numbered game as the database holds it; 0
    // when it could not be read (an online database).
    uint64_t m_gameHeaderPrint = 0;
    std::wstring m_lentPath;
    // What the current database said as it opened, not yet shown (one
    // opened at the start is told when its games are first shown).
    std::wstring m_openWarnings;
    CDatabaseNotifier m_notifier;
    CSubscription m_notifierSubscription;
};

} // namespace talvorn

#pragma once
// The games list without its window: the games of a database through a list
// of game numbers, one row per listed number, read one header at a time as
// the window asks for visible cells (a one-row cache for games and one for
// the titles of text records), sorting by a column, and the commands Open,
// Game Data..., Delete Game and Remove Deleted Games. The window does what
// needs the screen through IGamesListView; the changes go to the database
// notifier, so whoever keeps game numbers follows them.

#include "databases/DatabaseNotifier.h"
#include "databases/GameDatabase.h"
#include "databases/GameIndexList.h"
#include "core/chess/GameHeader.h"
#include "core/util/ProgressSink.h"
#include "platform/CommandTable.h"
#include "platform/MessageTarget.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace talvorn {

// The games list's context menu; its commands are the table's (ID_OPEN_LISTED_GAME ...).
inline constexpr unsigned kGamesListMenu = 227;

// Posted to the list's message target, from any thread: wParam is a game
// number to select and show, as SelectGameNumber does (-1 clears).
inline constexpr unsigned kSelectGameNumberMessage = kAppMessageBase + 1;

class IGamesListListener {
public:
    virtual void OnOpenGame(int gameNumber) = 0;

protected:
    ~IGamesListListener() = default;
};

// What the model asks of its window.
class IGamesListView {
public:
    // New rows: the list opened, was filtered or lost games.
    virtual void SetRowCount(int count) = 0;
    // The same rows in another order, after a sort: drawn again, the columns
    // keep their widths (a title stays under the pointer that clicked it).
    virtual void ShowSortedRows() = 0;
    // The selection mark's row; -1 for none.
    virtual int GetSelectionMark() const = 0;
    // Makes the row the only selected one and shows it; -1 clears.
    virtual void SelectRow(int row) = 0;
    virtual void RedrawRow(int row) = 0;
    // The header's sort arrow; column -1 clears it.
    virtual void SetSortMarker(int column, bool ascending) = 0;
    // The game data sheet on the header; the edited header after OK.
    virtual std::optional<CGameHeader> EditGameData(const CGameHeader& header) = 0;
    // Runs the work on the progress dialog's worker thread and returns when
    // it has ended; its exception is thrown again here.
    virtual void RunWithProgress(const std::function<void(CProgressSink&)>& work) = 0;
    // Runs the work under the wait cursor.
    virtual void RunBusy(const std::function<void()>& work) = 0;
    // True when the user answers the question Yes.
    virtual bool AskYesNo(const std::wstring& question) = 0;

protected:
    ~IGamesListView() = default;
};

enum class GamesListRowKind {
    None,       // no database or no such row
    Game,       // a game whose header was read
    Text,       // a text record: its title across the row
    Unreadable, // the header could not be read: the number and empty cells
};

class CGamesListModel {
public:
    // Writes one line naming a failure; the error output by default.
    using Log = std::function<void(const std::wstring& line)>;

    explicit CGamesListModel(IGamesListView& view);

    void SetNotifier(CDatabaseNotifier* notifier) { m_notifier = notifier; }
    void SetListener(IGamesListListener* listener) { m_listener = listener; }
    void SetLog(Log log) { m_log = std::move(log); }

    // Shows `list`, or without one all games in order (sorted by column 0,
    // ascending); without a database an empty list. Clears the sort marker,
    // the selection and the caches. The database is not owned.
    void SetDatabase(CGameDatabase* database, std::unique_ptr<CGameIndexList> list = nullptr);
    // Replaces the shown list; the selected game stays selected when listed.
    void SetGameList(std::unique_ptr<CGameIndexList> list);
    std::unique_ptr<CGameIndexList> TakeGameList();
    CGameDatabase* GetDatabase() const { return m_database; }
    const CGameIndexList* GetGameList() const { return m_list.get(); }
    int GetRowCount() const { return m_list ? m_list->GetCount() : 0; }

    // -1 without a database, list, rows or selection mark.
    int GetSelectedGameNumber() const;
    bool GetSelectedHeader(CGameHeader& header);
    // Selects the first row listing the number; clears the selection when none.
    void SelectGameNumber(int number);
    // The row count follows the list; a selection beyond the new last row
    // moves to it.
    void RefreshAfterChange();
    // The list's posted messages; false for a message that is not the list's.
    bool OnMessage(const CMessage& message);

    // ---- rows and cells (read through the caches)
    GamesListRowKind GetRowKind(int row);
    std::wstring GetCellText(int row, int column);
    // The medal bits of a game row; 0 otherwise.
    uint32_t GetRowMedals(int row);
    bool IsRowDeleted(int row);
    std::wstring GetRowTitle(int row);
    void ClearCaches();

    // ---- sorting
    void OnColumnClick(int column);
    // The order the shown list is known to have (column -1: none).
    void MarkSortColumn(int column, bool ascending) { SetSortMarker(column, ascending); }
    int GetSortColumn() const { return m_sortColumn; }
    bool IsSortAscending() const { return m_sortAscending; }

    // ---- commands
    void OnActivate(int row);
    // 1 enabled, 0 disabled, -1 not the list's command.
    int CommandState(unsigned command) const;
    // Runs an enabled command; a database failure is thrown to the caller.
    // False for a command that is not the list's.
    bool ExecuteCommand(unsigned command);
    void OpenSelectedGame();
    void EditSelectedGameData();
    void DeleteSelectedGame();
    void RemoveDeletedGames();

private:
    int NumberAt(int row) const;
    // Fills the cache that holds game `number`; false when none can.
    void ReadRow(int number);
    void SetSortMarker(int column, bool ascending);
    // Shows the list in place of the old one (new rows, or the same rows
    // sorted); the selected game stays selected when listed.
    void ShowList(std::unique_ptr<CGameIndexList> list, bool sorted);

    IGamesListView& m_view;
    CGameDatabase* m_database = nullptr;
    IGamesListListener* m_listener = nullptr;
    CDatabaseNotifier* m_notifier = nullptr;
    std::unique_ptr<CGameIndexList> m_list;
    Log m_log;

    int m_headerNumber = -1;
    bool m_headerRead = false; // false: the header of m_headerNumber failed
    CGameHeader m_header;
    int m_titleNumber = -1;
    std::wstring m_title;

    int m_sortColumn = -1;
    bool m_sortAscending = true;
    int m_dateOrder;
    wchar_t m_dateSeparator;
};

} // namespace talvorn

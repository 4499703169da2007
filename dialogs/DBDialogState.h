#pragma once
// The database dialog without its window: the database shown, its games list
// and the filter in force, which the caller hands in and takes back at every
// end (Cancel too); opening another database, the filter button, clearing,
// the quick filters from the selected game and applying a filter. A database
// is replaced only once the new one has opened: a file no format reads, or
// one that fails to open, keeps database, list, filter and path and gives
// the reason with the file's name.

#include "databases/GameDatabase.h"
#include "databases/GameIndexList.h"
#include "databases/HeaderSearchMask.h"
#include "databases/ListedGames.h"
#include "platform/CommandTable.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace talvorn {

class CDatabaseNotifier;

// The order of a games list: the column it is sorted by (-1: not known)
// and the direction. A list of all games and a search's result are in game
// number order.
struct CGamesListOrder {
    int m_column = kColumnNumber;
    bool m_ascending = true;
    bool operator==(const CGamesListOrder&) const = default;
};

// What the games dialog works on: the database (may be none), its games list
// (none: all games), the filter, the game selected and where the games list
// tells the games it changes (may be null). The dialog owns the three while
// it runs and hands them back (possibly others: it may open another database
// or search).
struct CGamesDialogState {
    std::unique_ptr<CGameDatabase> m_database;
    std::unique_ptr<CGameIndexList> m_list;
    CHeaderSearchMask m_filter;
    // The order of m_list, so that it comes back with its sort arrow.
    CGamesListOrder m_order;
    // Preselected on entry; the chosen game when one was chosen.
    int m_gameNumber = -1;
    CDatabaseNotifier* m_notifier = nullptr;

    // With a database and no list: a list of all its games, in game number
    // order.
    void ListAllGamesWhenNone()
    {
        if (m_database == nullptr || m_list != nullptr) return;
        m_list = std::make_unique<CAllGamesList>(m_database.get());
        m_order = {};
    }
};

// Command and control ids of the database dialog.
enum DBDialogId : int {
    kDBDialogTemplate = 158,
    kDBDialogToolBar = 174,
    kDBDialogBitmap = 443,
    kDBDialogGamesList = 1061,
    kDBDialogRecents = 1059,
    kDBDialogRecentsChosen = 140,
};

inline constexpr const wchar_t* kDBDialogRecentsKey = L"DBDialog:Recents";
inline constexpr int kDBDialogRecentsCount = 4;

class CDBDialogState {
public:
    // Opens a path (through the format registry and the program's open
    // context); null when no format reads it. May throw.
    using Opener = std::function<std::unique_ptr<CGameDatabase>(const std::wstring& path)>;
    // The position of the frame's game, for a position search.
    using PositionSource = std::function<CPosition()>;

    explicit CDBDialogState(PositionSource position = {}) : m_position(std::move(position)) { }

    // Takes the database and list (a list of all its games, in game number
    // order, when none is given) with the list's order and copies the filter.
    void SetDatabase(std::unique_ptr<CGameDatabase> database, std::unique_ptr<CGameIndexList> list,
                     const CHeaderSearchMask& filter, CGamesListOrder order = {});

    // Empty on success; otherwise the reason, naming the file, and nothing
    // changed. An empty path opens nothing.
    std::wstring OpenDatabase(const std::wstring& path, const Opener& open);
    // The recents combo's pick opens only another database.
    bool IsOtherDatabase(const std::wstring& path) const { return !path.empty() && path != m_path; }

    // Enabled and restricting something or searching a position.
    bool IsFilterInForce() const;
    // Restricts something or searches a position, enabled or not.
    bool FilterRestricts() const;

    // The filter button: a filter in force is switched off and applied (true
    // in `switchedOff`); otherwise the caller opens the sheet.
    std::wstring PressFilter(bool& switchedOff);
    // The sheet's filter after OK: enabled when it restricts, then applied.
    std::wstring AcceptSheetFilter(const CHeaderSearchMask& mask);
    std::wstring ClearFilter();
    // The fresh filter of a quick filter command from the selected header;
    // none for another command or an empty named text.
    static std::optional<CHeaderSearchMask> QuickFilter(int command, const CGameHeader& header);
    // Searches with the filter (a position search takes the frame game's
    // position); on success it is the filter in force and its list the list.
    std::wstring ApplyFilter(const CHeaderSearchMask& mask);

    // What the dialog's title says of the games listed: "3541 games", "12
    // games found" by a filter in force, "no game found" when it finds none;
    // empty without a database.
    std::wstring DescribeListedGames(int listed) const;

    // 1 enabled, 0 disabled, -1 not the state's; `selected` the selected
    // game's header, null when none.
    int CommandState(int command, const CGameHeader* selected) const;

    CGameDatabase* GetDatabase() const { return m_database.get(); }
    CGameIndexList* GetGameList() const { return m_list.get(); }
    const CGamesListOrder& GetOrder() const { return m_order; }
    const CHeaderSearchMask& GetFilter() const { return m_filter; }
    const std::wstring& GetPath() const { return m_path; }

    // What the caller takes back at the end.
    std::unique_ptr<CGameDatabase> TakeDatabase() { return std::move(m_database); }
    std::unique_ptr<CGameIndexList> TakeGameList() { return std::move(m_list); }
    // The list the window showed last (sorted, after deletions) comes back
    // with the order it was shown in.
    void SetGameList(std::unique_ptr<CGameIndexList> list, CGamesListOrder order)
    {
        m_list = std::move(list);
        m_order = order;
    }

    int m_nSelected = -1;

private:
    std::wstring FailureText(const std::wstring& what, const std::wstring& reason) const;

    PositionSource m_position;
    // Declared after the database it refers to, so it is released first.
    std::unique_ptr<CGameDatabase> m_database;
    std::unique_ptr<CGameIndexList> m_list;
    CGamesListOrder m_order;
    CHeaderSearchMask m_filter;
    std::wstring m_path;
};

} // namespace talvorn

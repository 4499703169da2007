/*
 * Drives the games list: it holds the database and the list of game numbers to show, answers the
 * view's questions about rows, and carries out sorting, opening, editing and deleting. A row is an
 * index into the list; NumberAt turns it into the zero-based game number that the database, the
 * listener and the notifier get. ReadRow caches the last header and the last text title, so
 * repeated questions about one row read its record once, and code that changes records must call
 * ClearCaches. Commands change the database first, then the list and the view, and tell the
 * notifier last.
 */
#include "dialogs/GamesListModel.h"

#include "dialogs/GamesListColumns.h"
#include "databases/ListedGames.h"
#include "databases/native/DamagedFileException.h"
#include "core/util/Date.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

namespace talvorn {

namespace {

std::wstring MessageOf(const std::exception& failure)
{
    if (const auto* own = dynamic_cast<const CException*>(&failure)) {
        std::wstring text = own->GetMessageText();
        if (!text.empty()) return text;
    }
    return Utf8ToWide(failure.what());
}

// The line is passed as an argument, not as the format, so a percent sign in a path prints as it
// is.
void LogToErrorOutput(const std::wstring& line) { std::fprintf(stderr, "talvorn: %s\n", WideToUtf8(line).c_str()); }

// A copy of the list in reverse order.
std::unique_ptr<CGameIndexList> Reversed(const CGameIndexList& list)
{
    // The copy is a plain array of numbers whatever kind of list came in, so it can be reversed
    // without touching the list on show.
    auto copy = std::make_unique<CGameNumberArray>(list);
    std::reverse(copy->Numbers().begin(), copy->Numbers().end());
    return copy;
}

} // namespace

// An empty list stands in until a database is set, so m_list can be asked for its count from the
// start.
CGamesListModel::CGamesListModel(IGamesListView& view)
    : m_view(view), m_list(std::make_unique<CEmptyGameList>()), m_log(LogToErrorOutput),
      m_dateOrder(kDateOrderDayMonthYear), m_dateSeparator(L'.')
{
    GetLocaleDateFormat(m_dateOrder, m_dateSeparator);
}

// ---- database and list

void CGamesListModel::SetDatabase(CGameDatabase* database, std::unique_ptr<CGameIndexList> list)
{
    m_database = database;
    // The caches know a record only by its number, so a header kept from the old database would
    // show for the same number in the new one.
    ClearCaches();
    m_view.SelectRow(-1);
    SetSortMarker(-1, true);
    if (database == nullptr)
        m_list = std::make_unique<CEmptyGameList>();
    else if (list)
        m_list = std::move(list);
    else {
        // Without a list all games show in number order, and the marker says so. The order of a
        // list handed in is not known here, so it gets no marker.
        m_list = std::make_unique<CAllGamesList>(database);
        SetSortMarker(kColumnNumber, true);
    }
    m_view.SetRowCount(m_list->GetCount());
}

void CGamesListModel::SetGameList(std::unique_ptr<CGameIndexList> list) { ShowList(std::move(list), false); }

void CGamesListModel::ShowList(std::unique_ptr<CGameIndexList> list, bool sorted)
{
    // The selection is a row, which can mean another game in the new list. The game number is
    // therefore read before the list is replaced and looked up again at the end.
    const int selected = GetSelectedGameNumber();
    // A null list becomes an empty one, which keeps m_list usable.
    m_list = list ? std::move(list) : std::make_unique<CEmptyGameList>();
    if (sorted)
        m_view.ShowSortedRows();
    else
        m_view.SetRowCount(m_list->GetCount());
    SelectGameNumber(selected);
}

std::unique_ptr<CGameIndexList> CGamesListModel::TakeGameList()
{
    std::unique_ptr<CGameIndexList> taken = std::move(m_list);
    // The move leaves m_list null, so the empty list goes in before the view is told about the new
    // row count.
    m_list = std::make_unique<CEmptyGameList>();
    m_view.SetRowCount(0);
    return taken;
}

int CGamesListModel::NumberAt(int row) const
{
    // Gives -1 without a database, for the row -1 of no selection, and past the end. A number of 0
    // or more therefore also proves that m_database is set, and callers rely on that.
    if (m_database == nullptr || row < 0 || row >= GetRowCount()) return -1;
    return m_list->GetAt(row);
}

int CGamesListModel::GetSelectedGameNumber() const { return NumberAt(m_view.GetSelectionMark()); }

bool CGamesListModel::GetSelectedHeader(CGameHeader& header)
{
    const int number = GetSelectedGameNumber();
    if (number < 0) return false;
    // Reads straight into the caller's header, past the row cache; a failure to read passes on to
    // the caller.
    m_database->ReadHeader(header, number);
    return true;
}

void CGamesListModel::SelectGameNumber(int number)
{
    // Searches from the top and stops at the first match. A number that is not in the list leaves
    // -1, which clears the selection.
    int found = -1;
    if (number >= 0 && m_database != nullptr) {
        const int count = GetRowCount();
        for (int row = 0; row < count && found < 0; ++row)
            if (m_list->GetAt(row) == number) found = row;
    }
    m_view.SelectRow(found);
}

bool CGamesListModel::OnMessage(const CMessage& message)
{
    if (message.m_id != kSelectGameNumberMessage) return false;
    // The number travels in the unsigned word: -1 comes back as -1.
    SelectGameNumber(static_cast<int>(static_cast<intptr_t>(message.m_wParam)));
    return true;
}

void CGamesListModel::RefreshAfterChange()
{
    const int mark = m_view.GetSelectionMark();
    const int count = GetRowCount();
    m_view.SetRowCount(count);
    // Only a mark at or below the new last row moves: if row 9 of ten was deleted, the count is 9
    // and row 8 is selected. With no rows left nothing is selected here.
    if (count > 0 && mark >= count - 1) m_view.SelectRow(count - 1);
}

// ---- rows

void CGamesListModel::ClearCaches()
{
    // No valid game number is -1, so the next ReadRow goes to the database, and a record that
    // failed before is tried and logged again.
    m_headerNumber = -1;
    m_titleNumber = -1;
    m_title.clear();
}

void CGamesListModel::ReadRow(int number)
{
    // A number found in either cache needs no reading; this includes a record that failed.
    if (number < 0 || number == m_headerNumber || number == m_titleNumber) return;
    // A damaged record shows as its number and empty cells: the failure is
    // named once and remembered until the caches are cleared.
    try {
        if (m_database->IsTextRecord(number)) {
            std::wstring title;
            // The title is read into a local first, so a failure leaves the cached title and its
            // number matching.
            m_database->GetTextTitle(title, number);
            m_title = std::move(title);
            m_titleNumber = number;
            return;
        }
        m_headerNumber = number;
        // The read overwrites m_header, so the header counts as unread until the call has
        // returned.
        m_headerRead = false;
        m_database->ReadHeader(m_header, number);
        m_headerRead = true;
    } catch (const std::exception& failure) {
        // Set here as well because the failure may have come from the text record calls, before
        // the number was noted above.
        m_headerNumber = number;
        m_headerRead = false;
        if (m_log)
            m_log(L"game " + std::to_wstring(number + 1) + L" of " + m_database->GetPath() + L" could not be read: " +
                  MessageOf(failure));
    }
}

GamesListRowKind CGamesListModel::GetRowKind(int row)
{
    const int number = NumberAt(row);
    if (number < 0) return GamesListRowKind::None;
    // After this the number is in exactly one of the two caches, and m_headerRead tells a game
    // from a record that could not be read.
    ReadRow(number);
    if (number == m_titleNumber) return GamesListRowKind::Text;
    if (number == m_headerNumber) return m_headerRead ? GamesListRowKind::Game : GamesListRowKind::Unreadable;
    return GamesListRowKind::None;
}

std::wstring CGamesListModel::GetCellText(int row, int column)
{
    // GetRowKind also brings the row's record into m_header, so it has to run before the header is
    // used.
    switch (GetRowKind(row)) {
    case GamesListRowKind::Game: return FormatGameCell(m_header, m_headerNumber, column, m_dateOrder, m_dateSeparator);
    // The number comes from the list, not from the record, so it can be shown even for a damaged
    // game.
    case GamesListRowKind::Unreadable: return column == kColumnNumber ? std::to_wstring(NumberAt(row) + 1) : L"";
    default: return {};
    }
}

uint32_t CGamesListModel::GetRowMedals(int row)
{
    // Only the low 16 bits of the medals are passed on; a row that is not a readable game has
    // none.
    return GetRowKind(row) == GamesListRowKind::Game ? static_cast<uint32_t>(m_header.m_medals) & 0xFFFF : 0;
}

bool CGamesListModel::IsRowDeleted(int row)
{
    return GetRowKind(row) == GamesListRowKind::Game && m_header.m_deleted != 0;
}

std::wstring CGamesListModel::GetRowTitle(int row)
{
    return GetRowKind(row) == GamesListRowKind::Text ? m_title : std::wstring();
}

// ---- sorting

void CGamesListModel::SetSortMarker(int column, bool ascending)
{
    m_sortColumn = column;
    m_sortAscending = ascending;
    m_view.SetSortMarker(column, ascending);
}

void CGamesListModel::OnColumnClick(int column)
{
    if (m_database == nullptr || GetRowCount() == 0 || column < 0 || column >= kGamesListColumnCount) return;
    const bool same = column == m_sortColumn;
    // A second click on a column turns its order round. The first click on Year sorts descending,
    // the next ascending.
    const bool ascending = same ? !m_sortAscending : !SortsDescendingFirst(column);
    // Number order is made afresh on each click. A second click on another column only reverses
    // the rows on show, which saves a sort and also turns round games that compare equal.
    std::unique_ptr<CGameIndexList> sorted;
    if (column == kColumnNumber)
        sorted = SortByGameNumber(*m_database, *m_list, ascending);
    else if (same)
        sorted = Reversed(*m_list);
    else
        sorted = m_database->SortListByColumn(*m_list, column, ascending);
    // The marker changes after the sort has succeeded, so an exception leaves the old marker with
    // the old list.
    SetSortMarker(column, ascending);
    ShowList(std::move(sorted), true);
}

// ---- commands

void CGamesListModel::OnActivate(int row)
{
    const int number = NumberAt(row);
    if (number >= 0 && m_listener != nullptr) m_listener->OnOpenGame(number);
}

// 1 means the command can run, 0 that it cannot now, and -1 that it is not one of this list's
// commands.
int CGamesListModel::CommandState(unsigned command) const
{
    const bool selected = GetSelectedGameNumber() >= 0;
    switch (command) {
    // Game data can also be opened in a read-only database; EditSelectedGameData then stores
    // nothing.
    case ID_OPEN_LISTED_GAME:
    case ID_LISTED_GAME_DATA: return selected ? 1 : 0;
    // A selected game implies a database, so m_database is not tested again.
    case ID_DELETE_GAME: return selected && !m_database->IsReadOnly() ? 1 : 0;
    case ID_REMOVE_DELETED_GAMES:
        // A database opened read-only cannot be rewritten without its deleted games.
        return m_database != nullptr && m_database->HasCapability(kCapabilityDeletionMarks) && !m_database->IsReadOnly()
            ? 1
            : 0;
    default: return -1;
    }
}

bool CGamesListModel::ExecuteCommand(unsigned command)
{
    const int state = CommandState(command);
    if (state < 0) return false;
    // A command that cannot run now still counts as handled; only a foreign one returns false.
    if (state == 0) return true;
    switch (command) {
    case ID_OPEN_LISTED_GAME: OpenSelectedGame(); break;
    case ID_LISTED_GAME_DATA: EditSelectedGameData(); break;
    case ID_DELETE_GAME: DeleteSelectedGame(); break;
    case ID_REMOVE_DELETED_GAMES: RemoveDeletedGames(); break;
    default: break;
    }
    return true;
}

void CGamesListModel::OpenSelectedGame()
{
    const int number = GetSelectedGameNumber();
    if (number >= 0 && m_listener != nullptr) m_listener->OnOpenGame(number);
}

void CGamesListModel::EditSelectedGameData()
{
    const int number = GetSelectedGameNumber();
    if (number < 0) return;
    CGameHeader read;
    // A fresh copy is read and kept, because the edited header is compared with it below.
    m_database->ReadHeader(read, number);
    const std::optional<CGameHeader> edited = m_view.EditGameData(read);
    // A cancelled or unchanged edit writes nothing and notifies nobody.
    if (!edited || m_database->IsReadOnly() || *edited == read) return;
    m_view.RunBusy([&] { m_database->ReplaceHeader(*edited, number); });
    // Without this the redrawn row would show the old header from the cache.
    ClearCaches();
    m_view.RedrawRow(m_view.GetSelectionMark());
    if (m_notifier != nullptr) m_notifier->HeaderReplaced(*m_database, number);
}

void CGamesListModel::DeleteSelectedGame()
{
    const int number = GetSelectedGameNumber();
    if (number < 0) return;
    const int row = m_view.GetSelectionMark();
    // The count shows afterwards how the database deleted: if it fell, the game is gone and leaves
    // the list too; if not, the record is still there and its row is only redrawn.
    const int before = m_database->GetGameCount();
    m_database->DeleteGame(number);
    // Once a game is gone its number may stand for another record, so the cached rows cannot be
    // kept.
    ClearCaches();
    const bool removed = m_database->GetGameCount() < before;
    if (removed) {
        m_list->RemoveNumbers(&number, 1);
        RefreshAfterChange();
    } else {
        m_view.RedrawRow(row);
    }
    if (m_notifier != nullptr) m_notifier->GameDeleted(*m_database, number, removed);
}

void CGamesListModel::RemoveDeletedGames()
{
    if (m_database == nullptr || !m_database->HasCapability(kCapabilityDeletionMarks)) return;
    ClearCaches();
    m_view.SelectRow(-1);
    // Nothing is read while the database is rewritten: an empty list stands in.
    std::unique_ptr<CGameIndexList> taken = TakeGameList();
    std::vector<int> removed;
    CGameDatabase& database = *m_database;
    // Kept as a lambda because it may run twice: once as it is, and again if the user accepts the
    // noted damage.
    const auto compact = [&] {
        m_view.RunWithProgress(
            [&database, &removed](CProgressSink& progress) { database.Compact(removed, &progress); });
    };
    // The outer block puts the list back for failures from the first attempt, the question or the
    // second attempt.
    try {
        try {
            compact();
        } catch (const CDamageNotedException& refusal) {
            // Damage the database noted would become final: the user decides.
            if (!m_view.AskYesNo(refusal.GetMessageText() +
                                 L"\n\nRemove the deleted games all the same? What the damage hides is then lost.")) {
                // A refusal by the user is no error: the list comes back and nothing is reported
                // to the notifier.
                SetGameList(std::move(taken));
                return;
            }
            // The permission covers the second attempt only. It is withdrawn on success and on
            // failure, so a later removal has to ask again.
            database.AllowCompactingDamage(true);
            try {
                compact();
            } catch (...) {
                database.AllowCompactingDamage(false);
                throw;
            }
            database.AllowCompactingDamage(false);
        }
    } catch (...) {
        // The database kept its games: so does the list.
        SetGameList(std::move(taken));
        throw;
    }
    m_view.RunBusy([&] {
        // The list was set aside with its old content, so the numbers Compact reported are taken
        // out before it is shown and handed over.
        taken->RemoveNumbers(removed.data(), static_cast<int>(removed.size()));
        SetGameList(std::move(taken));
        RefreshAfterChange();
    });
    // Told last, when the database, the list and the view agree again.
    if (m_notifier != nullptr) m_notifier->GamesRemoved(database, removed);
}

} // namespace talvorn

// The games list without its window: rows read only when shown, sorting
// without needless reads, the commands and what they tell the database
// notifier, cell texts and a damaged record.
#include "dialogs/GamesListModel.h"
#include "dialogs/GamesListColumns.h"

#include "dialogs/tests/CountingGameDatabase.h"
#include "core/util/ProgressJob.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace talvorn;
using talvorn::testing::CCountingGameDatabase;

namespace {

// Stands in for the window: it keeps the last values the model pushed and counts the calls, while
// m_edit scripts the header dialog. Rows and selection follow simple rules of their own, so the
// model's selection handling can be checked without a real control.
class CRecordingView : public IGamesListView {
public:
    void SetRowCount(int count) override
    {
        m_rows = count;
        ++m_rowCounts;
        // A shrinking list loses a selection past its end, so the model has to select again. With
        // row 998 selected and the count falling to 998, the selection becomes -1 here, and the
        // expected 997 can only come from a later SelectRow.
        if (m_selection >= count) m_selection = -1;
    }
    void ShowSortedRows() override { ++m_sortedShows; }
    int GetSelectionMark() const override { return m_selection; }
    void SelectRow(int row) override { m_selection = row < m_rows ? row : -1; }
    void RedrawRow(int row) override { m_redrawn.push_back(row); }
    void SetSortMarker(int column, bool ascending) override
    {
        m_sortColumn = column;
        m_ascending = ascending;
    }
    std::optional<CGameHeader> EditGameData(const CGameHeader& header) override
    {
        // With no m_edit set, the dialog counts as cancelled.
        return m_edit ? m_edit(header) : std::nullopt;
    }
    void RunWithProgress(const std::function<void(CProgressSink&)>& work) override
    {
        // Taken before the work starts, so a test can see that the model had already emptied the
        // list by then.
        m_rowsWhileWorking = m_rows;
        CProgressJob job;
        job.Run(work);
    }
    void RunBusy(const std::function<void()>& work) override
    {
        ++m_busyRuns;
        work();
    }
    bool AskYesNo(const std::wstring&) override { return false; }

    // -1 differs from the 0 rows of an empty list, and -2 in m_sortColumn from the -1 that stands
    // for no known order, so a call that never came is noticed.
    int m_rows = -1;
    int m_rowCounts = 0;   // SetRowCount calls: new rows, widths fitted
    int m_sortedShows = 0; // the same rows sorted, widths kept
    int m_busyRuns = 0;
    int m_selection = -1;
    int m_sortColumn = -2;
    bool m_ascending = false;
    int m_rowsWhileWorking = -1;
    std::vector<int> m_redrawn;
    std::function<std::optional<CGameHeader>(const CGameHeader&)> m_edit;
};

// Turns the notifications into one ordered list of short texts, so a single comparison checks
// their kind, game numbers and order. The numbers are the zero-based ones of the database.
class CChangeRecorder : public IDatabaseListener {
public:
    void OnHeaderReplaced(const std::wstring& path, int number) override
    {
        m_events.push_back(L"header " + std::to_wstring(number) + L" " + path);
    }
    void OnGameDeleted(const std::wstring&, int number, bool removed) override
    {
        m_events.push_back((removed ? L"removed " : L"marked ") + std::to_wstring(number));
    }
    void OnGamesRemoved(const std::wstring&, const std::vector<int>& removed) override
    {
        std::wstring text = L"compacted";
        for (const int number : removed)
            text += L" " + std::to_wstring(number);
        m_events.push_back(text);
    }
    std::vector<std::wstring> m_events;
};

// Member order matters: the model is built on m_view, and m_subscription comes after the notifier
// and the recorder, so it is destroyed before either of them.
class GamesListModelTest : public ::testing::Test {
protected:
    // May be called again within a test: emplace destroys the previous database and builds a fresh
    // one, while the recorded events, the log and the view's counts carry on. A null list stands
    // for all games in database order.
    void Open(int count, bool deletionMarks, std::unique_ptr<CGameIndexList> list = nullptr)
    {
        m_database.emplace(count, deletionMarks);
        m_model.SetNotifier(&m_notifier);
        m_model.SetLog([this](const std::wstring& line) { m_log.push_back(line); });
        m_model.SetDatabase(&*m_database, std::move(list));
    }
    std::vector<int> Listed() const
    {
        std::vector<int> numbers;
        for (int row = 0; row < m_model.GetRowCount(); ++row)
            numbers.push_back(m_model.GetGameList()->GetAt(row));
        return numbers;
    }

    CRecordingView m_view;
    CGamesListModel m_model{m_view};
    CDatabaseNotifier m_notifier;
    CChangeRecorder m_changes;
    CSubscription m_subscription = m_notifier.Subscribe(m_changes);
    std::optional<CCountingGameDatabase> m_database;
    std::vector<std::wstring> m_log;
};

TEST_F(GamesListModelTest, AMillionGamesOpenAtOnceAndOnlyShownRowsAreRead)
{
    Open(1000000, false);
    EXPECT_EQ(m_view.m_rows, 1000000);
    EXPECT_EQ(m_view.m_sortColumn, 0) << "all games in order";
    EXPECT_TRUE(m_view.m_ascending);
    EXPECT_EQ(m_database->m_headerReads, 0);

    // A screen of rows, every column: one header per row.
    for (int row = 500; row < 520; ++row)
        for (int column = 0; column < kGamesListColumnCount; ++column)
            m_model.GetCellText(row, column);
    // Twenty rows with kGamesListColumnCount cells apiece cost twenty reads, because the cells of
    // a row share one cached header.
    EXPECT_EQ(m_database->m_headerReads, 20);
    EXPECT_EQ(m_model.GetCellText(519, kColumnWhite), L"White 519");
    EXPECT_EQ(m_database->m_headerReads, 20) << "the row in the cache";

    // Column 0 again: the last game first, no header read; a second click
    // goes back to the first.
    m_model.OnColumnClick(kColumnNumber);
    EXPECT_EQ(m_view.m_sortColumn, 0);
    EXPECT_FALSE(m_view.m_ascending);
    EXPECT_EQ(m_model.GetGameList()->GetAt(0), 999999);
    m_model.OnColumnClick(kColumnNumber);
    EXPECT_TRUE(m_view.m_ascending);
    EXPECT_EQ(m_model.GetGameList()->GetAt(0), 0);
    EXPECT_EQ(m_database->m_headerReads, 20);
}

TEST_F(GamesListModelTest, ASecondClickReversesWithoutReadingAndKeepsTheSelectedGame)
{
    Open(1000000, false, std::make_unique<CGameNumberArray>(std::vector<int32_t>{40, 7, 1301, 3}));
    EXPECT_EQ(m_view.m_sortColumn, -1) << "a given list has no known order";
    m_model.SelectGameNumber(1301);
    EXPECT_EQ(m_view.m_selection, 2);

    // Elo starts descending: 1301 (2301), 40 (2040), 7, 3.
    m_model.OnColumnClick(kColumnWhiteElo);
    EXPECT_EQ(Listed(), (std::vector<int>{1301, 40, 7, 3}));
    EXPECT_FALSE(m_view.m_ascending);
    EXPECT_EQ(m_view.m_selection, 0) << "the selected game moved with its row";
    // Taken after the first Elo sort, which needs the ratings from the headers; the second click
    // has to add nothing to it.
    const int reads = m_database->m_headerReads;
    m_model.OnColumnClick(kColumnWhiteElo);
    EXPECT_EQ(Listed(), (std::vector<int>{3, 7, 40, 1301}));
    EXPECT_TRUE(m_view.m_ascending);
    EXPECT_EQ(m_database->m_headerReads, reads);

    // Names start ascending; game number sorts a filtered list as a copy.
    m_model.OnColumnClick(kColumnWhite);
    // The names are compared as text, so "White 1301" comes before "White 3", "White 40" and
    // "White 7".
    EXPECT_EQ(Listed(), (std::vector<int>{1301, 3, 40, 7}));
    m_model.OnColumnClick(kColumnNumber);
    EXPECT_EQ(Listed(), (std::vector<int>{3, 7, 40, 1301}));
    EXPECT_EQ(m_view.m_selection, 3);
    EXPECT_EQ(m_view.m_sortedShows, 4);
    EXPECT_EQ(m_view.m_rowCounts, 1) << "only the opening gave new rows: a sort keeps the column widths";
}

// A game number posted to the list, here from another thread, selects the
// first row listing it once the queue is pumped; -1 or an unlisted number
// clears the selection, and other messages are not the list's.
TEST_F(GamesListModelTest, APostedGameNumberIsSelected)
{
    // Game 7 is listed twice, in rows 1 and 3; row 1 is the one expected.
    Open(1000, false, std::make_unique<CGameNumberArray>(std::vector<int32_t>{40, 7, 1301, 7}));
    CMessageQueue queue;
    std::vector<bool> handled;
    CMessageTarget list(queue, [&](CMessage& message) { handled.push_back(m_model.OnMessage(message)); });
    // The cases build on one another: the third posts a foreign message with game 40 and expects
    // row 1, left selected by the case before it. Game 8 is not in the list.
    const struct {
        unsigned message;
        int number;
        int selectedRow;
    } cases[] = {
        {kSelectGameNumberMessage, 1301, 2}, {kSelectGameNumberMessage, 7, 1},  {kAppMessageBase + 2, 40, 1},
        {kSelectGameNumberMessage, -1, -1},  {kSelectGameNumberMessage, 40, 0}, {kSelectGameNumberMessage, 8, -1},
    };
    for (const auto& c : cases) {
        const CMessageTargetHandle target = list.GetHandle();
        const int before = m_view.m_selection;
        // A number of -1 travels as a huge unsigned value and has to be narrowed back to int on
        // arrival to clear the selection.
        std::thread poster([&] { target.PostMessage(c.message, static_cast<uintptr_t>(c.number)); });
        // Joining first makes sure the message is already queued, so the check below proves that
        // posting alone selects nothing.
        poster.join();
        EXPECT_EQ(m_view.m_selection, before) << "nothing happens before the queue is pumped";
        handled.clear();
        EXPECT_EQ(queue.PumpPending(), 1u);
        EXPECT_EQ(handled, std::vector<bool>{c.message == kSelectGameNumberMessage}) << c.number;
        EXPECT_EQ(m_view.m_selection, c.selectedRow) << c.number;
    }
}

TEST_F(GamesListModelTest, DeleteGameOnAPgnFileMovesTheRowsUp)
{
    Open(1000, false);
    m_model.SelectGameNumber(5);
    m_model.DeleteSelectedGame();
    EXPECT_EQ(m_view.m_rows, 999);
    EXPECT_EQ(m_view.m_selection, 5) << "the next game takes the selected row";
    // The former game 6 is now game 5 and has moved into row 5. Its name still says 6, as that is
    // part of the header, while the number column shows the new number plus one, 5 + 1.
    EXPECT_EQ(m_model.GetCellText(5, kColumnWhite), L"White 6");
    EXPECT_EQ(m_model.GetCellText(5, kColumnNumber), L"6");

    // The last row deleted: the new last row is selected.
    m_model.SelectGameNumber(998);
    m_model.DeleteSelectedGame();
    EXPECT_EQ(m_view.m_rows, 998);
    EXPECT_EQ(m_view.m_selection, 997);
    EXPECT_EQ(m_changes.m_events, (std::vector<std::wstring>{L"removed 5", L"removed 998"}));

    // A filtered list drops the number and renumbers those after it.
    Open(1000, false, std::make_unique<CGameNumberArray>(std::vector<int32_t>{9, 2, 4}));
    m_model.SelectGameNumber(2);
    m_model.DeleteSelectedGame();
    // Game 2 goes, 9 becomes 8 and 4 becomes 3; the order of the list is not touched.
    EXPECT_EQ(Listed(), (std::vector<int>{8, 3}));
}

TEST_F(GamesListModelTest, DeleteGameWithDeletionMarksTogglesTheGreyRow)
{
    Open(1000, true);
    m_model.SelectGameNumber(3);
    // This call also puts the header in the cache with its mark unset, which makes the same
    // question after the deletion a real check for a stale row.
    EXPECT_FALSE(m_model.IsRowDeleted(3));
    m_model.DeleteSelectedGame();
    EXPECT_EQ(m_view.m_rows, 1000);
    EXPECT_EQ(m_view.m_redrawn, (std::vector<int>{3}));
    EXPECT_TRUE(m_model.IsRowDeleted(3)) << "the cache was cleared";
    m_model.DeleteSelectedGame();
    EXPECT_FALSE(m_model.IsRowDeleted(3));
    // Setting and clearing the mark both arrive with removed false, so the two events read alike.
    EXPECT_EQ(m_changes.m_events, (std::vector<std::wstring>{L"marked 3", L"marked 3"}));
}

TEST_F(GamesListModelTest, RemoveDeletedGamesRenumbersTheListAndAFailureShowsItAgain)
{
    Open(1000, true, std::make_unique<CGameNumberArray>(std::vector<int32_t>{1, 2, 5, 8}));
    m_database->m_deleted = {2, 4};
    m_database->m_compactFails = true;
    EXPECT_THROW(m_model.ExecuteCommand(ID_REMOVE_DELETED_GAMES), CInvalidArgException);
    // The rows are taken away before the work starts, so a repaint in the middle can't ask for
    // games whose numbers are changing.
    EXPECT_EQ(m_view.m_rowsWhileWorking, 0) << "nothing is read while it runs";
    EXPECT_EQ(Listed(), (std::vector<int>{1, 2, 5, 8})) << "the database kept its games, the list too";
    EXPECT_TRUE(m_changes.m_events.empty());

    m_database->m_compactFails = false;
    EXPECT_TRUE(m_model.ExecuteCommand(ID_REMOVE_DELETED_GAMES));
    // A number drops by the count of deleted games before it: 1 stays, 2 is gone, 5 loses two and
    // becomes 3, 8 becomes 6. The deleted game 4 was not listed but still counts.
    EXPECT_EQ(Listed(), (std::vector<int>{1, 3, 6}));
    EXPECT_EQ(m_view.m_selection, -1) << "the selection was cleared before";
    EXPECT_EQ(m_changes.m_events, (std::vector<std::wstring>{L"compacted 2 4"}));
    // The count spans both attempts, so the failed one added nothing to it.
    EXPECT_EQ(m_view.m_busyRuns, 1) << "the relist runs under the wait cursor";

    // Without deletion marks the command is off.
    Open(10, false);
    EXPECT_EQ(m_model.CommandState(ID_REMOVE_DELETED_GAMES), 0);
}

TEST_F(GamesListModelTest, CommandsNeedASelectedGameAndAWritableDatabase)
{
    Open(0, true);
    for (unsigned command : {ID_OPEN_LISTED_GAME, ID_LISTED_GAME_DATA, ID_DELETE_GAME})
        EXPECT_EQ(m_model.CommandState(command), 0) << command;
    // -1 says the command doesn't belong to the list, which differs from 0 for one that is known
    // but off.
    EXPECT_EQ(m_model.CommandState(121), -1) << "the quick filters are the dialog's";
    EXPECT_EQ(m_model.GetSelectedGameNumber(), -1);

    Open(10, false);
    m_model.SelectGameNumber(4);
    EXPECT_EQ(m_model.CommandState(ID_DELETE_GAME), 1);
    // Switched after the list was opened: the state has to be asked of the database anew, not
    // remembered from SetDatabase.
    m_database->m_readOnly = true;
    EXPECT_EQ(m_model.CommandState(ID_DELETE_GAME), 0);
    EXPECT_EQ(m_model.CommandState(ID_LISTED_GAME_DATA), 1);

    // Open and a double tap hand the game to the listener.
    struct : IGamesListListener {
        void OnOpenGame(int number) override { m_opened.push_back(number); }
        std::vector<int> m_opened;
    } listener;
    m_model.SetListener(&listener);
    m_model.ExecuteCommand(ID_OPEN_LISTED_GAME);
    m_model.OnActivate(7);
    m_model.OnActivate(10);
    EXPECT_EQ(listener.m_opened, (std::vector<int>{4, 7}));
}

TEST_F(GamesListModelTest, GameDataWritesAChangedHeaderOnly)
{
    Open(10, false);
    m_model.SelectGameNumber(2);
    m_view.m_edit = [](const CGameHeader& header) { return header; }; // OK, nothing changed
    m_model.ExecuteCommand(ID_LISTED_GAME_DATA);
    m_view.m_edit = [](const CGameHeader&) { return std::nullopt; }; // cancelled
    m_model.ExecuteCommand(ID_LISTED_GAME_DATA);
    EXPECT_TRUE(m_database->m_replaced.empty());

    m_view.m_edit = [](CGameHeader header) -> std::optional<CGameHeader> {
        header.m_event.m_name = L"Open";
        return header;
    };
    m_database->m_readOnly = true;
    m_model.ExecuteCommand(ID_LISTED_GAME_DATA);
    EXPECT_TRUE(m_database->m_replaced.empty());
    m_database->m_readOnly = false;
    m_model.ExecuteCommand(ID_LISTED_GAME_DATA);
    ASSERT_EQ(m_database->m_replaced.size(), 1u);
    EXPECT_EQ(m_database->m_replaced[0].first, 2);
    EXPECT_EQ(m_database->m_replaced[0].second.m_event.m_name, L"Open");
    // Four commands ran, but the unchanged, cancelled and read-only ones never reached RunBusy.
    EXPECT_EQ(m_view.m_busyRuns, 1) << "only the write runs under the wait cursor";
    EXPECT_EQ(m_changes.m_events, (std::vector<std::wstring>{L"header 2 /games/counted.db"}));
}

TEST_F(GamesListModelTest, ADamagedRecordShowsItsNumberAndIsNamedOnce)
{
    Open(10, false);
    m_database->m_damaged = {3};
    m_database->m_texts = {4};
    EXPECT_EQ(m_model.GetRowKind(3), GamesListRowKind::Unreadable);
    EXPECT_EQ(m_model.GetCellText(3, kColumnNumber), L"4");
    // Starts after the number column, which stays filled. These repeated requests must not add log
    // lines, hence the one entry expected below.
    for (int column = 1; column < kGamesListColumnCount; ++column)
        EXPECT_EQ(m_model.GetCellText(3, column), L"") << column;
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_NE(m_log[0].find(L"game 4 of /games/counted.db"), std::wstring::npos) << m_log[0];
    EXPECT_NE(m_log[0].find(L"damaged"), std::wstring::npos);

    // A text record: its title, no cells.
    EXPECT_EQ(m_model.GetRowKind(4), GamesListRowKind::Text);
    EXPECT_EQ(m_model.GetRowTitle(4), L"Text 4");
    EXPECT_EQ(m_model.GetCellText(4, kColumnNumber), L"");
    EXPECT_EQ(m_model.GetRowKind(10), GamesListRowKind::None);
}

TEST(GamesListColumns, ShortenedNames)
{
    // A name is kept up to the comma and the blanks after it, followed by the first letter of the
    // rest. "O" with U+0308 is two code units but one letter, so cutting after one unit would lose
    // its dots.
    const struct {
        const wchar_t* name;
        const wchar_t* shown;
    } cases[] = {
        {L"Smith,  John", L"Smith,  J"}, // both blanks stay
        {L"Smith, John", L"Smith, J"},
        {L"Smith,", L"Smith,"},
        {L"Smith, ", L"Smith, "},
        {L"Smith John", L"Smith John"}, // no comma: whole
        {L"M\u00FCller, J\u00FCrgen", L"M\u00FCller, J"},
        {L"M\u00FCller, \u00D6zil", L"M\u00FCller, \u00D6"},
        {L"M\u00FCller, O\u0308zil", L"M\u00FCller, O\u0308"}, // the letter with its combining mark
        {L"\u0413\u0440\u0438\u0449\u0443\u043A, \u0410\u043B\u0435\u043A\u0441\u0430\u043D\u0434\u0440",
         L"\u0413\u0440\u0438\u0449\u0443\u043A, \u0410"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortenPlayerName(c.name), c.shown) << c.name;
}

TEST(GamesListColumns, CellTexts)
{
    CGameHeader header;
    header.m_whiteElo = 2450;
    header.m_result = 2;
    header.m_date = CDateRecord(1999, 11, 0);
    header.m_round[0] = 3;
    header.m_eco = L"B12";
    header.m_whiteTeam.m_name = L"Bobrujsk";
    header.m_medals = 1;
    const auto cell = [&header](int column) {
        return FormatGameCell(header, 141, column, kDateOrderDayMonthYear, L'.');
    };
    EXPECT_EQ(cell(kColumnNumber), L"142");
    EXPECT_EQ(cell(kColumnWhiteElo), L"2450");
    EXPECT_EQ(cell(kColumnBlackElo), L"") << "rating 0";
    EXPECT_EQ(cell(kColumnResult), L"1-0");
    EXPECT_EQ(cell(kColumnDate), L"??.11.1999");
    EXPECT_EQ(cell(kColumnYear), L"1999");
    EXPECT_EQ(cell(kColumnRound), header.GetRoundText());
    // Without this, two empty texts would satisfy the comparison above.
    EXPECT_FALSE(cell(kColumnRound).empty());
    EXPECT_EQ(cell(kColumnEco), L"B12");
    EXPECT_EQ(cell(kColumnWhiteTeam), FormatTeamTitle(header.m_whiteTeam));
    EXPECT_EQ(cell(kColumnBlackTeam), L"") << "no team name";
    EXPECT_FALSE(cell(kColumnMedals).empty());

    header = CGameHeader();
    // 7 is no known result code and leaves the cell empty, while 2 gives 1-0 and 3 gives ?-?.
    header.m_result = 7;
    EXPECT_EQ(cell(kColumnResult), L"");
    EXPECT_EQ(cell(kColumnDate), L"");
    EXPECT_EQ(cell(kColumnYear), L"");
    EXPECT_EQ(cell(kColumnRound), L"");
    header.m_result = 3;
    EXPECT_EQ(cell(kColumnResult), L"?-?");
}

} // namespace

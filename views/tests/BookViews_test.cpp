/*
 * These tests drive the opening-book list and the pane around it without a window, with a fake
 * view, a recording sink and scripted book sources standing in for the surroundings. The list
 * tests hand moves and statistics straight to the list and read back cells, colours, order and
 * selection. In the pane tests a move played on the game makes the pane ask the current source,
 * and the test decides when, and in which order, the replies arrive. Lookups travel as queued
 * messages, so the queue has to be pumped before they can be counted.
 */
#include "core/chess/Game.h"
#include "core/chess/MoveTextFormatter.h"
#include "core/tests/GameTestHelpers.h"
#include "databases/tests/ScriptedBookSource.h"
#include "engineplay/AIKernel.h"
#include "platform/CommandTable.h"
#include "views/GameNotifier.h"
#include "views/book/BookListModel.h"
#include "views/book/BookPaneModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace talvorn {
namespace {

using testing::CScriptedBookSource;

// A book move of the position, its piece and notation flags completed.
CMoveNode BookMove(const CPosition& position, const char* text, int symbol = 0)
{
    CMoveNode node(LegalMove(position, text));
    node.CompleteMoveInfo(position);
    // The symbol goes in the second of the three slots; with 0 the annotations stay as the node
    // was built.
    if (symbol != 0) node.m_annotations.SetSymbols(0, symbol, 0);
    return node;
}

CBookStatistics Record(int whiteWins, int draws, int blackWins)
{
    CBookStatistics record;
    // The order flips here: SetResults takes Black's wins first. Record(30000000, 6000000,
    // 4000000) therefore reads back as 75/15/10, White's share first.
    record.SetResults(blackWins, draws, whiteWins);
    return record;
}

// Keeps the moves in order of arrival and plays none of them, so the game under test stays where
// it was after a move is executed.
class CRecordingSink : public CBoardMoveSink {
public:
    bool OnBoardMove(const ChessMove& move) override
    {
        m_moves.push_back(move);
        return true;
    }
    std::vector<ChessMove> m_moves;
};

// A new probe for each call, so no state carries over from one command to the next, and the
// command itself is not executed.
bool Enabled(CCmdTarget& target, unsigned id)
{
    CCmdUIProbe probe(id);
    probe.DoUpdate(target, true);
    return probe.m_enabled;
}

// Reads the rows from top to bottom as currently sorted, so one comparison checks both the texts
// and the order.
std::vector<std::wstring> Column(const CBookListModel& list, int column)
{
    std::vector<std::wstring> texts;
    for (int row = 0; row < list.GetRowCount(); ++row)
        texts.push_back(list.GetCellText(row, column));
    return texts;
}

class BookListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterNotationStrings();
        m_list.SetGame(&m_game);
        m_list.SetMoveSink(&m_sink);
        m_list.SetLookupTarget(m_frame.GetHandle());
        // Most games first. Tests that read row numbers count on this order until they set
        // another.
        m_list.SetSortState(kBookColumnGames, false);
    }
    // Moves of the start position with White's wins only (game counts).
    void SetMoves(const std::vector<std::pair<const char*, int>>& moves, int positionGames = 0)
    {
        // The two vectors run in parallel: the record at an index belongs to the move at the same
        // index.
        std::vector<CMoveNode> nodes;
        std::vector<CBookStatistics> records;
        for (const auto& [text, games] : moves) {
            nodes.push_back(BookMove(m_game.GetCurrentPosition(), text));
            records.push_back(Record(games, 0, 0));
        }
        CBookStatistics position;
        // The total for the whole position, against which a move's share of the games is measured;
        // it is independent of the sum of the moves' own games.
        position.m_allGames = positionGames;
        m_list.SetBookMoves(m_game.GetCurrentPosition().GetMoveNumber(), nodes, records, position);
    }

    // Declared before the target that is constructed with it, since members are initialised in
    // declaration order.
    CMessageQueue m_queue;
    CMessageTarget m_frame{
        m_queue, [this](CMessage& message) {
            // The message carries the Elo limit as its parameter and the position as its payload.
            // The position is copied, so the tests can compare it after the message is gone.
            m_lookups.push_back({static_cast<int>(message.m_wParam), *message.PayloadValue<CPosition>()});
        }};
    std::vector<std::pair<int, CPosition>> m_lookups;
    CGame m_game;
    CRecordingSink m_sink;
    // Declared last and so destroyed first, before the game and the sink it has been given
    // pointers to.
    CBookListModel m_list;
};

TEST_F(BookListTest, CellsShowWhitesStatisticsTheMovingSidesEloAndOpenValues)
{
    // Black is now to move, which separates "White's score" from "the moving side's Elo" in the
    // columns below.
    Play(m_game, {"e2e4"});
    const CPosition& position = m_game.GetCurrentPosition();
    CBookStatistics played = Record(3, 1, 1); // Black's reply
    played.m_year = 1999;
    // The two averages differ on purpose: 5000 / 2 = 2500 for White and 7200 / 3 = 2400 for Black,
    // so a mix-up of sides shows in the Elo cell.
    played.m_ratedWhiteGames = 2;
    played.m_whiteRatingSum = 5000;
    played.m_ratedBlackGames = 3;
    played.m_blackRatingSum = 7200;
    // Every divisor is zero here; the cells must still come out as 0.0, 0 and 0/0/0, with a
    // question mark for the year.
    CBookStatistics none; // no games, no ratings, no year
    // Counts beyond what 32-bit percentages hold.
    CBookStatistics many = Record(30'000'000, 6'000'000, 4'000'000);
    m_list.SetBookMoves(position.GetMoveNumber(),
                        {BookMove(position, "e7e5", 1), BookMove(position, "c7c5"), BookMove(position, "d7d5")},
                        {played, none, many}, CBookStatistics());
    ASSERT_EQ(m_list.GetRowCount(), 3);
    // Sorted by N, most first.
    EXPECT_EQ(Column(m_list, kBookColumnGames), (std::vector<std::wstring>{L"40000000", L"5", L"0"}));
    EXPECT_EQ(Column(m_list, kBookColumnMove), (std::vector<std::wstring>{L"1...d5", L"1...e5!", L"1...c5"}));
    // A draw counts half: (30 + 6 / 2) / 40 gives 82.5 and (3 + 1 / 2) / 5 gives 70.0.
    EXPECT_EQ(Column(m_list, kBookColumnScore), (std::vector<std::wstring>{L"82.5", L"70.0", L"0.0"}))
        << "White's score though Black moves";
    EXPECT_EQ(Column(m_list, kBookColumnElo), (std::vector<std::wstring>{L"0", L"2400", L"0"})) << "Black's ratings";
    EXPECT_EQ(Column(m_list, kBookColumnYear), (std::vector<std::wstring>{L"?", L"1999", L"?"}));
    EXPECT_EQ(Column(m_list, kBookColumnResults), (std::vector<std::wstring>{L"75/15/10", L"60/20/20", L"0/0/0"}));
    EXPECT_EQ(m_list.GetCellText(3, 0), L"") << "no such row";
    EXPECT_EQ(m_list.GetCellText(0, 6), L"") << "no such column";

    // White's move averages White's ratings.
    CGame start;
    // The fixture's game still has Black to move, yet White's average is expected: the side comes
    // from the moves handed in, not from that game.
    m_list.SetBookMoves(1, {BookMove(start.GetCurrentPosition(), "e2e4")}, {played}, CBookStatistics());
    EXPECT_EQ(m_list.GetCellText(0, kBookColumnElo), L"2500");
    EXPECT_EQ(m_list.GetCellText(0, kBookColumnMove), L"1.e4");
}

TEST_F(BookListTest, ColoursOfSymbolsAndOfScoresOfFewGames)
{
    struct Case {
        int games;
        int positionGames;
        bool grey;
    };
    // Grey needs both few games and a small share. 39 of 2000 is 1.95 percent and grey, 39 of 1950
    // is exactly 2 percent and is not, and 40 games stay uncoloured however large the total. No
    // games at all is grey too.
    for (const Case c : {Case{39, 2000, true}, {39, 1950, false}, {40, 1'000'000, false}, {0, 100, true}}) {
        SetMoves({{"e2e4", c.games}}, c.positionGames);
        EXPECT_EQ(m_list.GetCellColour(0, kBookColumnScore).has_value(), c.grey)
            << c.games << " of " << c.positionGames;
        if (c.grey) {
            EXPECT_EQ(*m_list.GetCellColour(0, kBookColumnScore), 0x909090u);
        }
        EXPECT_FALSE(m_list.GetCellColour(0, kBookColumnGames).has_value());
    }
    const CPosition& position = m_game.GetCurrentPosition();
    // 1 and 3 share a colour, 2, 4 and 6 share another, and 5 has its own. An empty optional means
    // the cell has no colour of its own, as for 7 and for no symbol.
    const std::vector<std::pair<int, std::optional<uint32_t>>> symbols = {
        {1, 0x00C000}, {3, 0x00C000}, {2, 0x0000F0},     {4, 0x0000F0},
        {6, 0x0000F0}, {5, 0xF00000}, {7, std::nullopt}, {0, std::nullopt}};
    for (const auto& [symbol, colour] : symbols) {
        m_list.SetBookMoves(1, {BookMove(position, "e2e4", symbol)}, {Record(1, 0, 0)}, CBookStatistics());
        EXPECT_EQ(m_list.GetCellColour(0, kBookColumnMove), colour) << symbol;
    }
}

TEST_F(BookListTest, SortingClicksAndTheSelectionThatFollowsTheMove)
{
    // Two ties of 5 games: a fresh ascending sort keeps their order.
    SetMoves({{"a2a3", 5}, {"b2b3", 9}, {"c2c3", 5}, {"d2d4", 1}});
    EXPECT_EQ(Column(m_list, kBookColumnGames), (std::vector<std::wstring>{L"9", L"5", L"5", L"1"}));
    EXPECT_EQ(Column(m_list, kBookColumnMove), (std::vector<std::wstring>{L"1.b3", L"1.a3", L"1.c3", L"1.d4"}));
    EXPECT_EQ(m_list.GetSelection(), 0) << "at the line's end the first row";
    // Selects row 1, neither the default row nor one that keeps its number when four rows are
    // reversed (1 becomes 2).
    ASSERT_TRUE(m_list.SelectMove(BookMove(m_game.GetCurrentPosition(), "a2a3")));

    // The sort column again: reversed, so the ties come the other way round
    // than a fresh ascending sort gives them.
    m_list.OnColumnClick(kBookColumnGames);
    EXPECT_TRUE(m_list.IsSortAscending());
    EXPECT_EQ(Column(m_list, kBookColumnMove), (std::vector<std::wstring>{L"1.d4", L"1.c3", L"1.a3", L"1.b3"}));
    EXPECT_EQ(m_list.GetSelection(), 2) << "the selected move moved with its row";
    CBookListModel fresh;
    fresh.SetSortState(kBookColumnGames, true);
    // The fresh list receives the rows already reversed, with c3 ahead of a3. Both have 5 games,
    // so its ascending sort must leave them that way; a sort that is not stable could swap them.
    fresh.SetBookMoves(1, m_list.GetMoves(), m_list.GetMoveStatistics(), CBookStatistics());
    fresh.SortRows(kBookColumnMove, true); // no symbols: order kept
    fresh.SortRows(kBookColumnGames, true);
    EXPECT_EQ(Column(fresh, kBookColumnGames), Column(m_list, kBookColumnGames));
    EXPECT_EQ(Column(fresh, kBookColumnMove), (std::vector<std::wstring>{L"1.d4", L"1.c3", L"1.a3", L"1.b3"}));

    // A new column sorts descending first, whatever the old direction.
    m_list.OnColumnClick(kBookColumnScore);
    EXPECT_EQ(m_list.GetSortColumn(), kBookColumnScore);
    // The direction was ascending just before the click, so this shows that it is reset and not
    // carried over or flipped.
    EXPECT_FALSE(m_list.IsSortAscending());

    // Symbols sort the Move column by their scores.
    const CPosition& position = m_game.GetCurrentPosition();
    m_list.SetSortState(kBookColumnMove, false);
    // All six records are empty, so nothing but the symbols can decide the order. From best to
    // worst they rank 3, 141, 5, none, 2, 4: a move without a symbol sits in the middle, above the
    // bad ones.
    m_list.SetBookMoves(1,
                        {BookMove(position, "a2a3", 4), BookMove(position, "b2b3", 5), BookMove(position, "c2c3", 3),
                         BookMove(position, "d2d3", 141), BookMove(position, "e2e3", 2), BookMove(position, "f2f3")},
                        std::vector<CBookStatistics>(6), CBookStatistics());
    std::vector<std::wstring> order;
    for (const std::wstring& text : Column(m_list, kBookColumnMove))
        order.push_back(text.substr(0, 4)); // the move without its symbol
    EXPECT_EQ(order, (std::vector<std::wstring>{L"1.c3", L"1.d3", L"1.b3", L"1.f3", L"1.e3", L"1.a3"}))
        << "141 scores as \"!\"";

    // New moves: the game's next move when listed, else the first row.
    Play(m_game, {"d2d4"});
    // Going back leaves d4 as the game's next move, which is what the list looks for when it gets
    // new moves.
    m_game.GoBack();
    m_list.SetSortState(kBookColumnGames, false);
    SetMoves({{"e2e4", 9}, {"d2d4", 3}});
    // d4 has fewer games and stands in the second row, so this cannot be the first-row default.
    EXPECT_EQ(m_list.GetSelection(), 1);
    SetMoves({{"e2e4", 9}, {"c2c4", 3}});
    EXPECT_EQ(m_list.GetSelection(), 0);
}

TEST_F(BookListTest, ExecuteAndLookupPlayOnlyLegalMovesAndAnEmptyReplyDisablesThem)
{
    SetMoves({});
    EXPECT_EQ(m_list.GetSelection(), -1);
    for (unsigned id : {ID_EXECUTE, ID_BOOK_LOOKUP, ID_BOOK_LOOKUP_ELO_2500})
        EXPECT_FALSE(Enabled(m_list, id)) << id;

    SetMoves({{"e2e4", 9}, {"g1f3", 3}});
    EXPECT_TRUE(Enabled(m_list, ID_EXECUTE));
    CCmdUIProbe lookup(ID_BOOK_LOOKUP);
    EXPECT_TRUE(lookup.DoUpdate(m_list, true));
    EXPECT_TRUE(lookup.m_enabled);
    // The list answers just for itself, that a legal move is selected. Leaving the routing open
    // lets the pane still refuse, as it does with the local source and no current database.
    EXPECT_TRUE(lookup.m_bContinueRouting) << "the pane decides next";

    m_list.ExecuteCommand(ID_EXECUTE);
    // Both moves can be played in a row because the sink records them without touching the game,
    // so g1f3 is still legal for White.
    m_list.PlayRow(1); // a tap
    ASSERT_EQ(m_sink.m_moves.size(), 2u);
    EXPECT_EQ(m_sink.m_moves[0], Legal(m_game, "e2e4"));
    EXPECT_EQ(m_sink.m_moves[1], Legal(m_game, "g1f3"));

    // The lookup is for the position after the selected move. That is still e2e4: playing row 1
    // did not move the selection.
    m_list.ExecuteCommand(ID_BOOK_LOOKUP_ELO_2500);
    m_queue.PumpPending();
    ASSERT_EQ(m_lookups.size(), 1u);
    EXPECT_EQ(m_lookups[0].first, 2500);
    CGame after;
    Play(after, {"e2e4"});
    EXPECT_EQ(m_lookups[0].second, after.GetCurrentPosition());

    // The game moved on without the list: its moves are no longer legal.
    Play(m_game, {"d2d4"});
    // Legality is checked against the game at the moment of the command, not when the list was
    // filled; with Black to move, White's e2e4 no longer fits.
    EXPECT_FALSE(Enabled(m_list, ID_EXECUTE));
    EXPECT_FALSE(Enabled(m_list, ID_BOOK_LOOKUP));
    m_list.ExecuteCommand(ID_EXECUTE);
    m_list.ExecuteCommand(ID_BOOK_LOOKUP);
    m_list.PlayRow(0);
    // Pumped before counting, so that a lookup posted by mistake would arrive and be noticed.
    m_queue.PumpPending();
    EXPECT_EQ(m_sink.m_moves.size(), 2u);
    EXPECT_EQ(m_lookups.size(), 1u);

    // Without a sink nothing is played.
    m_game.GoBack();
    // The step back made the moves legal again, which leaves the absent sink as the one reason for
    // refusing.
    m_list.SetMoveSink(nullptr);
    EXPECT_FALSE(m_list.PlayRow(0));
    EXPECT_FALSE(Enabled(m_list, ID_EXECUTE));
}

// ---- the pane

class CFakePaneView : public IBookPaneView {
public:
    void ShowListMode(bool statistics) override { m_modes.push_back(statistics); }
    void LayoutChildren(bool showBar) override { m_bar = showBar; }
    void ShowResults(const CBookStatistics* statistics) override
    {
        // Null means the bar is to be emptied. Otherwise the record is copied, so a test can read
        // it after the call has returned.
        m_results = statistics != nullptr ? std::optional<CBookStatistics>(*statistics) : std::nullopt;
    }
    std::vector<bool> m_modes;
    bool m_bar = false;
    std::optional<CBookStatistics> m_results;
};

// Writes no entries and returns the buffer pointer unchanged. What the tests use is the mode it
// keeps as an opening book and whether the engine has a book at all.
class CBookOfNoMoves : public COpeningBook {
public:
    ChessMove ChooseMove(const PositionSetup&) override { return {}; }
    BookMoveEntry* GetMoves(const PositionSetup&, BookMoveEntry* entries) override { return entries; }
    std::wstring GetPath() const override { return L"none.bin"; }
    bool GetDescription(std::wstring&, std::wstring&) const override { return false; }
};

class BookPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterNotationStrings();
        auto local = std::make_unique<CScriptedBookSource>();
        auto online = std::make_unique<CScriptedBookSource>();
        // Plain pointers are taken before ownership moves to the notifier; they stay usable as
        // long as m_books holds the sources.
        m_local = local.get();
        m_online = online.get();
        m_books = std::make_unique<CBookNotifier>(std::move(local), std::move(online), m_queue);
        m_pane.SetView(&m_view);
        m_pane.SetVisible(true);
        m_pane.SetNotifier(m_books.get());
        m_pane.FollowEngine(&m_engine);
        // The game is connected last, with view, visibility and source already in place. The pane
        // asks at once, so each test starts with one query outstanding.
        m_pane.FollowGame(&m_gameNotifier, &m_sink);
    }
    static std::vector<CMoveNode> StartMoves()
    {
        return {BookMove(CPosition(), "e2e4"), BookMove(CPosition(), "d2d4")};
    }

    // The queue comes first because the kernel and both notifiers are constructed with it.
    CMessageQueue m_queue;
    CAIKernel m_kernel{m_queue};
    CEngineNotifier m_engine{m_kernel, m_queue};
    CGame m_game;
    CGameNotifier m_gameNotifier{m_game, m_queue};
    CRecordingSink m_sink;
    CScriptedBookSource* m_local = nullptr;
    CScriptedBookSource* m_online = nullptr;
    std::unique_ptr<CBookNotifier> m_books;
    CFakePaneView m_view;
    // Destroyed before the notifiers, the view and the sink it refers to, because it is declared
    // after them.
    CBookPaneModel m_pane;
};

TEST_F(BookPaneTest, OnlyTheLatestRepliesShowAndSelectBookWaitsForThem)
{
    EXPECT_EQ(m_books->GetCurrentSource(), m_local) << "the local source by default";
    ASSERT_EQ(m_local->m_queries.size(), 1u) << "the current position at once";
    EXPECT_FALSE(Enabled(m_pane, ID_SELECT_BOOK)) << "off until the reply";
    Play(m_game, {"e2e4"});
    ASSERT_EQ(m_local->m_queries.size(), 2u);
    EXPECT_EQ(m_pane.GetPendingQueries(), 2);

    // The reply to the first query arrives after the second was asked. It carries two moves, so
    // accepting it wrongly would fill the list, but it still counts as answered.
    m_local->Answer(0, StartMoves(), {Record(5, 0, 0), Record(3, 0, 0)});
    EXPECT_EQ(m_pane.List().GetRowCount(), 0) << "a stale reply is dropped";
    EXPECT_FALSE(Enabled(m_pane, ID_SELECT_BOOK));
    const CPosition& position = m_game.GetCurrentPosition();
    m_local->Answer(1, {BookMove(position, "e7e5")}, {Record(2, 1, 1)});
    EXPECT_EQ(m_pane.List().GetCellText(0, kBookColumnMove), L"1...e5");
    ASSERT_TRUE(m_view.m_results.has_value());
    EXPECT_EQ(m_view.m_results->m_whiteWins, 2) << "the selected move's results in the bar";
    EXPECT_TRUE(Enabled(m_pane, ID_SELECT_BOOK));

    // An empty reply empties the list and the bar.
    Play(m_game, {"e7e5"});
    m_local->AnswerLast();
    EXPECT_EQ(m_pane.List().GetRowCount(), 0);
    EXPECT_FALSE(m_view.m_results.has_value());

    // A switch with a query outstanding: the old source's reply never comes,
    // and the count starts afresh.
    Play(m_game, {"g1f3"});
    EXPECT_FALSE(Enabled(m_pane, ID_SELECT_BOOK));
    // One query to the local source is still open. If it were carried over, the count would be 2
    // after this switch and never reach 0 with the single online reply.
    m_books->MakeCurrent(true);
    EXPECT_EQ(m_local->m_closes, 1);
    ASSERT_EQ(m_online->m_queries.size(), 1u);
    m_online->AnswerLast();
    EXPECT_EQ(m_pane.GetPendingQueries(), 0);
    EXPECT_TRUE(Enabled(m_pane, ID_SELECT_BOOK));

    // Without a book the local source asks nothing: nothing to wait for.
    m_local->m_refuse = true;
    m_books->MakeCurrent(false);
    EXPECT_EQ(m_pane.GetPendingQueries(), 0);
    Play(m_game, {"b8c6"});
    EXPECT_EQ(m_pane.GetPendingQueries(), 0);
    EXPECT_TRUE(Enabled(m_pane, ID_SELECT_BOOK));
    EXPECT_EQ(m_pane.List().GetRowCount(), 0);
}

TEST_F(BookPaneTest, AnUnreachableServerIsSaidOnceUntilTheSourceAnswersAgain)
{
    std::vector<std::wstring> shown;
    m_pane.m_showSourceFailure = [&](const std::wstring& message) { shown.push_back(message); };
    // The switch asks the online source immediately, so the first AnswerLast has a query to answer
    // before a move is played.
    m_books->MakeCurrent(true);
    m_online->m_failure = L"The database server is not reachable";
    m_online->AnswerLast();
    Play(m_game, {"e2e4"});
    m_online->AnswerLast();
    EXPECT_EQ(shown, std::vector<std::wstring>{L"The database server is not reachable"});
    EXPECT_EQ(m_pane.List().GetRowCount(), 0);

    // Back: the next failure is said again.
    m_online->m_failure.clear();
    Play(m_game, {"e7e5"});
    // This successful reply is what makes the message due again; two failures in a row gave just
    // one.
    m_online->AnswerLast(StartMoves());
    m_online->m_failure = L"The database server is not reachable";
    Play(m_game, {"g1f3"});
    m_online->AnswerLast();
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(BookPaneTest, ModesStatisticsAndLookupFollowTheSourceAndTheBook)
{
    // No book: "Off" is marked and the modes are enabled with the local source.
    CCmdUIProbe off(ID_BOOK_MODE_OFF);
    off.DoUpdate(m_pane, true);
    EXPECT_EQ(off.m_check, 1);
    EXPECT_TRUE(off.m_enabled);
    EXPECT_TRUE(off.m_textSet) << "the item's text is the mode's";
    m_pane.ExecuteCommand(ID_BOOK_MODE_GAMBIT); // does nothing without a book

    auto book = std::make_shared<CBookOfNoMoves>();
    m_kernel.SetBook(book, kBookModeBlitz);
    m_pane.ExecuteCommand(ID_BOOK_MODE_GAMBIT);
    // The pane changes the mode on the book itself, so the engine, which holds the same book,
    // works with it too.
    EXPECT_EQ(book->GetBookMode(), kBookModeGambit);
    CCmdUIProbe gambit(ID_BOOK_MODE_GAMBIT);
    gambit.DoUpdate(m_pane, true);
    EXPECT_EQ(gambit.m_check, 1);

    // A local book without statistics: a list of moves, no bar, no Statistics.
    m_local->m_statistics = false;
    // Drops the modes reported so far, so the next check sees exactly what the book change causes.
    m_view.m_modes.clear();
    // The same book and mode as before still count as a change: the list is set up once more, now
    // without statistics.
    m_kernel.SetBook(book, kBookModeGambit); // the engine's book changed
    EXPECT_EQ(m_view.m_modes, (std::vector<bool>{false}));
    // The choice is remembered though the bar cannot show yet; it takes effect below when a source
    // with statistics becomes current.
    m_pane.SetStatisticsShown(true);
    EXPECT_FALSE(m_view.m_bar);
    EXPECT_FALSE(Enabled(m_pane, ID_BOOK_STATISTICS));

    // Online: statistics, the bar as chosen, no modes; a book change sets the
    // list up for the online source that still answers.
    m_books->MakeCurrent(true);
    EXPECT_EQ(m_view.m_modes.back(), true);
    EXPECT_TRUE(m_view.m_bar);
    EXPECT_TRUE(Enabled(m_pane, ID_BOOK_STATISTICS));
    // Relies on the mode commands having consecutive numbers, from best move to off.
    for (unsigned id = ID_BOOK_MODE_BEST_MOVE; id <= ID_BOOK_MODE_OFF; ++id)
        EXPECT_FALSE(Enabled(m_pane, id)) << id;
    m_kernel.SetBook(std::shared_ptr<COpeningBook>(), kBookModeOff);
    // Taking the engine's book away must not switch the list to plain moves, since the online
    // source does not depend on that book.
    EXPECT_EQ(m_view.m_modes.back(), true);
    m_pane.ExecuteCommand(ID_BOOK_STATISTICS);
    EXPECT_FALSE(m_view.m_bar);

    // Lookup: the list allows it (a legal move selected); online it is
    // possible, locally only with a current database.
    m_online->AnswerLast(StartMoves());
    bool database = false;
    m_pane.m_hasCurrentDatabase = [&] { return database; };
    // The callback says there is no current database, which does not matter online.
    EXPECT_TRUE(Enabled(m_pane, ID_BOOK_LOOKUP));
    m_books->MakeCurrent(false);
    m_local->AnswerLast(StartMoves());
    EXPECT_FALSE(Enabled(m_pane, ID_BOOK_LOOKUP_ELO_2500));
    database = true;
    // Nothing was asked or answered since the last check, so the pane must call the callback anew
    // for each update.
    EXPECT_TRUE(Enabled(m_pane, ID_BOOK_LOOKUP_ELO_2500));
    // Execute goes to the list.
    m_pane.ExecuteCommand(ID_EXECUTE);
    ASSERT_EQ(m_sink.m_moves.size(), 1u);
}

TEST_F(BookPaneTest, AHiddenPaneAsksNothingAndAsksOnceWhenShown)
{
    const size_t asked = m_local->m_queries.size();
    m_pane.SetVisible(false);
    EXPECT_EQ(m_local->m_closes, 1) << "the current source is closed";
    Play(m_game, {"e2e4", "e7e5"});
    m_game.GoBack();
    // Three position changes, two moves and a step back, passed without a query.
    EXPECT_EQ(m_local->m_queries.size(), asked);
    m_pane.SetVisible(true);
    // One query for where the game stands now, after e4, and none for the positions missed while
    // hidden.
    ASSERT_EQ(m_local->m_queries.size(), asked + 1);
    EXPECT_EQ(CPosition(m_local->m_queries.back().m_position), m_game.GetCurrentPosition());

    // Connected again, the pane asks after a view that subscribed later.
    struct CLater : CGamePositionListener {
        // Notes how many queries had been asked by the time this listener heard of the change,
        // which reveals whether the pane was told earlier or later.
        void OnPositionChanged(CGame&) override { m_seen.push_back(m_source->m_queries.size()); }
        CScriptedBookSource* m_source = nullptr;
        std::vector<size_t> m_seen;
    } later;
    later.m_source = m_local;
    const CSubscription laterSubscription = m_gameNotifier.Subscribe(later);
    // Moves the pane behind the later listener. Left in its first place it would ask before that
    // listener is told, and the count seen would be one higher.
    m_pane.ConnectGame();
    // Taken after connecting, so a query asked by the connection itself would not disturb the
    // comparison.
    const size_t before = m_local->m_queries.size();
    Play(m_game, {"e7e5"});
    EXPECT_EQ(later.m_seen, (std::vector<size_t>{before}));
    EXPECT_EQ(m_local->m_queries.size(), before + 1);
}

} // namespace
} // namespace talvorn

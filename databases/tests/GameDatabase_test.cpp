/*
 * Checks the game lists, the sorting and the shared defaults of CGameDatabase against a fake
 * database that makes up its headers from the game number. Lists hold game numbers; some read the
 * database live, others keep their own copy. Sorting loads headers through a cache with fewer
 * slots than the largest test has games, so the fake records its reads to show what was loaded.
 * Equal keys are put in ascending game number, whichever direction the sort has.
 */
#include "databases/ColumnComparators.h"
#include "databases/GameDatabase.h"
#include "databases/testing/StubGameDatabase.h"
#include "databases/HeaderSearchMask.h"
#include "databases/ListedGames.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

using namespace talvorn;

namespace {

// Headers from a function of the game number; counts header reads.
class CFakeDatabase : public talvorn::testing::CStubGameDatabase {
public:
    // The count stays public and changeable, so a test can let the database grow under a live
    // list.
    explicit CFakeDatabase(int count) : m_count(count) { }

    int GetGameCount() override { return m_count; }
    void ReadHeader(CGameHeader& header, int number) override
    {
        // The counter includes repeated reads, while the set holds distinct numbers; sorting tests
        // need both.
        ++m_reads;
        m_readNumbers.insert(number);
        header = CGameHeader();
        header.m_white = KeyOf(number);
        header.m_whiteElo = number % 7;
    }
    std::wstring GetPath() override { return L"fake"; }

    static std::wstring KeyOf(int number)
    {
        if (number == 10) return L"zz"; // shares cache slot 10 with 4106 in a list of 5000
        if (number == 4106) return L"a";
        // Gives the letters b to u, so "a" sorts before and "zz" after all of them. Game 1 gets
        // 7919 % 20 = 19, which is u. With twenty letters for thousands of games, ties are
        // plentiful.
        return std::wstring(1, static_cast<wchar_t>(L'b' + (number * 7919) % 20));
    }

    int m_count;
    int m_reads = 0;
    std::set<int> m_readNumbers;
};

std::vector<int> Entries(const CGameIndexList& list)
{
    std::vector<int> entries;
    for (int i = 0; i < list.GetCount(); ++i)
        entries.push_back(list.GetAt(i));
    return entries;
}

TEST(GameIndexList, RemoveNumbersDropsAndRenumbers)
{
    struct Case {
        std::vector<int32_t> list;
        std::vector<int> removed;
        std::vector<int> expected;
    };
    // Each number left drops by the count of removed numbers below it. In the first case 5 and 2
    // go, 7 becomes 5 and 3 becomes 2, while 1 stays; the order of the list is kept.
    const Case cases[] = {
        {{7, 5, 1, 2, 3}, {2, 5}, {5, 1, 2}},
        {{0, 1, 2}, {}, {0, 1, 2}},
        {{0, 1, 2}, {0, 1, 2}, {}},
        {{9, 4}, {0, 1, 2, 3}, {5, 0}},
        {{}, {1}, {}},
    };
    for (const Case& c : cases) {
        CGameNumberArray list(c.list);
        list.RemoveNumbers(c.removed.data(), static_cast<int>(c.removed.size()));
        EXPECT_EQ(Entries(list), c.expected);
    }
}

TEST(GameIndexList, ImplementationsAndCopy)
{
    CFakeDatabase database(3);
    CAllGamesList all(&database);
    CReversedGamesList reversed(&database);
    EXPECT_EQ(Entries(all), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Entries(reversed), (std::vector<int>{2, 1, 0}));
    database.m_count = 4; // read live
    EXPECT_EQ(all.GetCount(), 4);
    EXPECT_EQ(reversed.GetAt(0), 3);
    const int removed[] = {0};
    // A live list has no numbers of its own to drop: it goes on showing the database's four games.
    all.RemoveNumbers(removed, 1);
    EXPECT_EQ(all.GetCount(), 4);

    CEmptyGameList empty;
    EXPECT_EQ(empty.GetCount(), 0);
    // Any index into the empty list gives -1, whereas the number array below throws for one out of
    // range.
    EXPECT_EQ(empty.GetAt(0), -1);

    // The copy takes the numbers as they are now, with the database at four games.
    CGameNumberArray copy(reversed);
    EXPECT_EQ(copy.Numbers(), (std::vector<int32_t>{3, 2, 1, 0}));
    EXPECT_THROW(copy.GetAt(4), CInvalidArgException);
    EXPECT_THROW(copy.GetAt(-1), CInvalidArgException);
}

TEST(GameIndexList, OwnershipMoves)
{
    std::unique_ptr<CGameIndexList> target = std::make_unique<CEmptyGameList>();
    std::unique_ptr<CGameIndexList> source = std::make_unique<CGameNumberArray>();
    CGameIndexList* moved = source.get();
    MoveGameIndexList(target, source);
    EXPECT_EQ(target.get(), moved);
    EXPECT_EQ(source, nullptr);

    // Two holders of one object: only the source lets go, nothing is freed.
    std::unique_ptr<CGameIndexList> alias(target.get());
    // Both pointers own the same list at this point. Resetting the target in the usual way would
    // delete the list that the source is about to hand over.
    MoveGameIndexList(target, alias);
    EXPECT_EQ(target.get(), moved);
    EXPECT_EQ(alias, nullptr);
    // Moving a holder onto itself must neither free the list nor leave the holder null.
    MoveGameIndexList(target, target);
    EXPECT_EQ(target.get(), moved);

    std::unique_ptr<CGameDatabase> database = std::make_unique<CFakeDatabase>(1);
    std::unique_ptr<CGameDatabase> other;
    TransferDatabaseOwnership(other, database);
    EXPECT_NE(other, nullptr);
    EXPECT_EQ(database, nullptr);
    ReleaseGameDatabase(other);
    EXPECT_EQ(other, nullptr);
}

// Text records among the games: FindNextListedGame passes over them.
class CTextRecordDatabase : public CFakeDatabase {
public:
    CTextRecordDatabase(int count, std::set<int> texts) : CFakeDatabase(count), m_texts(std::move(texts)) { }
    bool IsTextRecord(int number) override { return m_texts.count(number) != 0; }
    std::set<int> m_texts;
};

TEST(SortByGameNumber, LiveListsForAllGamesSortedCopiesOtherwiseAndNoHeaderRead)
{
    CFakeDatabase database(5);
    const auto numbers = [](const CGameIndexList& list) {
        std::vector<int> out;
        for (int i = 0; i < list.GetCount(); ++i)
            out.push_back(list.GetAt(i));
        return out;
    };
    // Every game listed, in any order: the live list of all games.
    const CGameNumberArray shuffled(std::vector<int32_t>{3, 0, 4, 1, 2});
    const auto down = SortByGameNumber(database, shuffled, false);
    EXPECT_NE(dynamic_cast<CReversedGamesList*>(down.get()), nullptr);
    EXPECT_EQ(numbers(*down), (std::vector<int>{4, 3, 2, 1, 0}));
    // The reversed list also holds all five games, so sorting it upwards gives the live list in
    // plain order.
    EXPECT_NE(dynamic_cast<CAllGamesList*>(SortByGameNumber(database, *down, true).get()), nullptr);

    const CGameNumberArray some(std::vector<int32_t>{3, 0, 4});
    const auto up = SortByGameNumber(database, some, true);
    EXPECT_NE(dynamic_cast<CGameNumberArray*>(up.get()), nullptr);
    EXPECT_EQ(numbers(*up), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(numbers(*SortByGameNumber(database, some, false)), (std::vector<int>{4, 3, 0}));
    // The game number is known from the list itself, so no header has to be loaded for this sort.
    EXPECT_EQ(database.m_reads, 0);
}

TEST(FindNextListedGame, WrapsSkipsTextsAndFailsCleanly)
{
    CTextRecordDatabase database(10, {3, 7});
    const CGameNumberArray list(std::vector<int32_t>{9, 3, 5, 7, 1});
    struct Case {
        int number, step, expected;
    };
    // The step moves through places in the list, not through game numbers. From 5 backwards comes
    // the text 3 and then 9.
    const Case cases[] = {
        {9, +1, 5},              // the text record 3 is passed over
        {1, +1, 9},              // the last listed game wraps to the first
        {9, -1, 1},              // and the first back to the last
        {5, -1, 9},  {1, -1, 5}, // 7 is a text
        {4, +1, -1},             // not listed
        {3, +1, 5},              // a text record may be the start
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindNextListedGame(database, list, c.number, c.step), c.expected) << c.number << " step " << c.step;

    // Only text records besides the start game: the walk comes back.
    const CGameNumberArray onlyTexts(std::vector<int32_t>{3, 0, 7});
    // From 0 the walk meets 7, wraps to 3 and is back at its start, which ends it with -1 instead
    // of looping.
    EXPECT_EQ(FindNextListedGame(database, onlyTexts, 0, +1), -1);
    EXPECT_EQ(FindNextListedGame(database, onlyTexts, 0, -1), -1);
    const CGameNumberArray single(std::vector<int32_t>{4});
    EXPECT_EQ(FindNextListedGame(database, single, 4, +1), -1);
    EXPECT_EQ(FindNextListedGame(database, CEmptyGameList(), 0, +1), -1);
}

TEST(ColumnComparators, IsDateEarlier)
{
    struct Case {
        CDateRecord a;
        CDateRecord b;
        bool earlier;
    };
    // A zero year sorts before a known one. A month outranks the day, and where both months are 0
    // the days are not compared, so {1990, 0, 1} is not earlier than {1990, 0, 2}.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, false},       {{0, 5, 5}, {0, 1, 1}, false},        {{0, 0, 0}, {1990, 0, 0}, true},
        {{1990, 0, 0}, {0, 0, 0}, false},    {{1989, 12, 31}, {1990, 1, 1}, true}, {{1990, 1, 1}, {1990, 2, 1}, true},
        {{1990, 2, 1}, {1990, 1, 9}, false}, {{1990, 3, 1}, {1990, 3, 2}, true},   {{1990, 0, 1}, {1990, 0, 2}, false},
        {{1990, 3, 2}, {1990, 3, 2}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDateEarlier(c.a, c.b), c.earlier)
            << c.a.m_year << "-" << c.a.m_month << "-" << c.a.m_day << " vs " << c.b.m_year << "-" << c.b.m_month;
    }
}

TEST(ColumnComparators, ColumnsCompareThreeWay)
{
    CGameHeader low;
    CGameHeader high;
    low.m_whiteElo = INT_MIN; // a difference would overflow
    high.m_whiteElo = INT_MAX;
    // The top bit makes this negative as a signed value, below 1; compared as unsigned it would
    // come out above.
    low.m_medals = static_cast<int32_t>(0x80000000u);
    high.m_medals = 1;
    // The first parts are equal, so the second part has to decide the round.
    low.m_round[0] = high.m_round[0] = 3;
    low.m_round[1] = INT_MIN;
    high.m_round[1] = 2;
    low.m_white = L"Adams";
    high.m_white = L"adams"; // ordinal: capitals first
    low.m_date = CDateRecord(0, 0, 0);
    high.m_date = CDateRecord(1900, 1, 1);
    low.SetResult(GameResult::BlackWins);
    high.SetResult(GameResult::WhiteWins);
    for (const int column :
         {kColumnWhite, kColumnWhiteElo, kColumnResult, kColumnRound, kColumnDate, kColumnYear, kColumnMedals}) {
        EXPECT_LT(GetColumnComparator(column, true)(low, high), 0) << column;
        EXPECT_GT(GetColumnComparator(column, true)(high, low), 0) << column;
        EXPECT_GT(GetColumnComparator(column, false)(low, high), 0) << column;
        EXPECT_EQ(GetColumnComparator(column, true)(low, low), 0) << column;
    }
    // Columns without a comparison still get a callable comparator, one that finds all headers
    // equal.
    for (const int column : {0, 15, -1})
        EXPECT_EQ(GetColumnComparator(column, true)(low, high), 0) << column;
}

TEST(SortList, CachedHeadersAndTieBreakBothWays)
{
    // The cache has 4096 slots, so games 4096 to 4999 share slots with games 0 to 903. Comparing
    // 10 with 4106 needs both headers at once though they use one slot.
    CFakeDatabase database(5000);
    CAllGamesList all(&database);
    for (const bool ascending : {true, false}) {
        database.m_reads = 0;
        database.m_readNumbers.clear();
        const auto sorted = database.SortListByColumn(all, kColumnWhite, ascending);
        const std::vector<int> order = Entries(*sorted);
        ASSERT_EQ(order.size(), 5000u);
        EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 5000u);
        // Distinct numbers are counted here, not reads, since a header pushed out of its slot may
        // be loaded again.
        EXPECT_EQ(database.m_readNumbers.size(), 5000u);
        // Games 10 and 4106 share a slot: "a" must come first, "zz" last.
        EXPECT_EQ(order.front(), ascending ? 4106 : 10);
        EXPECT_EQ(order.back(), ascending ? 10 : 4106);
        for (size_t i = 1; i < order.size(); ++i) {
            const std::wstring previous = CFakeDatabase::KeyOf(order[i - 1]);
            const std::wstring current = CFakeDatabase::KeyOf(order[i]);
            // Checking neighbours is enough for the whole order. The tie rule is the same in both
            // directions, so a descending result is not simply the ascending one reversed.
            if (previous == current)
                ASSERT_LT(order[i - 1], order[i]) << "equal keys in ascending numbers";
            else
                ASSERT_EQ(previous < current, ascending);
        }
    }
}

TEST(SortList, DistinctSlotsReadEachHeaderOnce)
{
    // 4096 games fill the cache without collisions: one read per game.
    CFakeDatabase database(4096);
    CReversedGamesList list(&database);
    // The rating is the number modulo 7, so the sort has many ties, and even so no header is read
    // twice.
    const auto sorted = database.SortListByColumn(list, kColumnWhiteElo, true);
    EXPECT_EQ(database.m_reads, 4096);
    EXPECT_EQ(sorted->GetCount(), 4096);
}

TEST(SortList, EmptyListAndColumnZero)
{
    CFakeDatabase database(50);
    const auto empty = database.SortList(CEmptyGameList(), GetColumnComparator(kColumnWhite, true));
    EXPECT_EQ(empty->GetCount(), 0);
    CReversedGamesList reversed(&database);
    // Asked for descending and given the games from 49 down to 0, the sort returns 0 to 49: that
    // is the tie-break's order, which the direction doesn't turn round.
    const auto byNumber = database.SortListByColumn(reversed, kColumnNumber, false);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(byNumber->GetAt(i), i);
}

TEST(GameDatabase, SharedDefaults)
{
    CFakeDatabase database(2);
    // The title, the text and the removed list below start filled, so the checks show that the
    // defaults clear them and don't just leave them alone.
    std::wstring title = L"x";
    database.GetTextTitle(title, 0);
    EXPECT_TRUE(title.empty());
    CDatabaseText text{L"t", {1, 2}};
    database.ReadText(text, 0);
    EXPECT_TRUE(text.m_title.empty());
    EXPECT_TRUE(text.m_document.empty());
    EXPECT_FALSE(database.IsTextRecord(0));
    // A search without support for texts returns an empty list, not null, so the result can be
    // used directly.
    EXPECT_EQ(database.FindText(CHeaderSearchMask())->GetCount(), 0);
    std::vector<int> removed{4};
    database.Compact(removed, nullptr);
    EXPECT_TRUE(removed.empty());
}

} // namespace

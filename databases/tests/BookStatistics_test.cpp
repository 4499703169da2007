/*
 * Checks the figures kept for book moves and the tables behind the book modes. The statistics
 * tests cover scores, average ratings, saturating counters and a sort that carries a parallel list
 * of moves along. The mode test pins name numbers, the table found for a mode and some of the
 * tables' values.
 */
#include "databases/books/BookMode.h"
#include "databases/books/BookStatistics.h"

#include <gtest/gtest.h>

#include <string>

namespace talvorn {

namespace {

CBookStatistics Stats(int32_t black, int32_t draws, int32_t white)
{
    CBookStatistics stats;
    stats.SetResults(black, draws, white);
    return stats;
}

TEST(BookStatistics, SettersKeepScoredGamesAndScoresFollow)
{
    CBookStatistics stats;
    // No games yet: the averages must come out as 0 rather than divide by zero.
    EXPECT_EQ(stats.GetScore(0), 0.0);
    EXPECT_EQ(stats.GetAverageElo(0), 0);
    EXPECT_EQ(stats.GetAverageElo(1), 0);
    stats.SetWhiteWins(6);
    stats.SetDraws(3);
    stats.SetBlackWins(1);
    EXPECT_EQ(stats.m_scoredGames, 10);
    // A draw counts half: White has (6 + 1.5) / 10 = 0.75, Black (1 + 1.5) / 10 = 0.25.
    EXPECT_DOUBLE_EQ(stats.GetScore(0), 0.75);
    EXPECT_DOUBLE_EQ(stats.GetScore(1), 0.25);
    // The 99 does not enter the score; the last argument is the divisor, and 0 there gives 0.0.
    EXPECT_DOUBLE_EQ(GetBookMoveScore(1, 3, 6, 99, 10), 0.75);
    EXPECT_EQ(GetBookMoveScore(1, 3, 6, 0, 0), 0.0);

    stats.m_ratedWhiteGames = 3;
    stats.m_whiteRatingSum = 7502; // 2500.67 truncates
    stats.m_ratedBlackGames = 2;
    stats.m_blackRatingSum = -3; // toward zero
    EXPECT_EQ(stats.GetAverageElo(0), 2500);
    EXPECT_EQ(stats.GetAverageElo(1), -1);

    // Counters from a damaged record saturate instead of overflowing.
    stats.SetResults(INT32_MAX, INT32_MAX, 5);
    // The true sum is twice INT32_MAX plus 5, which no int32_t can hold.
    EXPECT_EQ(stats.m_scoredGames, INT32_MAX);
}

TEST(BookStatistics, SortIsStableAndMovesFollow)
{
    std::vector<CBookStatistics> stats = {Stats(1, 1, 1), Stats(0, 0, 1), Stats(0, 3, 0), Stats(1, 0, 0),
                                          Stats(5, 0, 0)};
    std::vector<std::string> moves = {"a", "b", "c", "d", "e"};
    // The game counts are 3, 1, 3, 1, 5, so b stays before d and a before c.
    SortBookStatistics(stats, CompareBookStatisticsByGamesAscending, &moves);
    EXPECT_EQ(moves, (std::vector<std::string>{"b", "d", "a", "c", "e"}));
    std::vector<int> games;
    for (const CBookStatistics& s : stats)
        games.push_back(s.m_scoredGames);
    EXPECT_EQ(games, (std::vector<int>{1, 1, 3, 3, 5}));

    SortBookStatistics(stats, CompareBookStatisticsByGames, &moves);
    // Starts from the ascending order b, d, a, c, e. Ties keep their order, where a mere reversal
    // would give e, c, a, d, b.
    EXPECT_EQ(moves, (std::vector<std::string>{"e", "a", "c", "b", "d"}));
    SortBookStatistics(stats, CompareBookStatisticsByGames); // without moves
    EXPECT_EQ(stats.front().m_scoredGames, 5);

    const CBookStatistics extreme = Stats(INT32_MAX, 0, 0);
    const CBookStatistics negative = Stats(INT32_MIN, 0, 0);
    // Comparing by a 32-bit subtraction could overflow on such counts and turn the sign round.
    EXPECT_GT(CompareBookStatisticsByGamesAscending(extreme, negative), 0);
}

TEST(BookMode, NamesAndWeightTables)
{
    EXPECT_EQ(GetBookModeNameId(kBookModeBestMove), 243u);
    EXPECT_EQ(GetBookModeNameId(kBookModeOff), 248u);
    EXPECT_EQ(GetBookModeNameId(7), 0u);

    struct Case {
        BookMode mode;
        const BookWeightTable* table;
    };
    const Case cases[] = {{0, &kBookWeightTableA},
                          {1, &kBookWeightTableA},
                          {5, &kBookWeightTableA},
                          {2, &kBookWeightTableB},
                          {3, &kBookWeightTableC},
                          {4, &kBookWeightTableD},
                          {7, nullptr},
                          {-1, nullptr}};
    // Compares addresses, so modes 0, 1 and 5 must share the very same table object.
    for (const Case& c : cases)
        EXPECT_EQ(FindBookWeightTable(c.mode), c.table) << c.mode;

    EXPECT_EQ(kBookWeightTableA.m_minimumGames, 5);
    EXPECT_EQ(kBookWeightTableB.m_factors[0], 0.7);
    EXPECT_EQ(kBookWeightTableC.m_factors[12], 0.05); // "?" in Gambit
    EXPECT_EQ(kBookWeightTableA.m_factors[10], 1.1);  // mark 0x80
    EXPECT_EQ(kBookWeightTableD.m_minimumGames, 0);
    for (double factor : kBookWeightTableD.m_factors)
        EXPECT_EQ(factor, 0.0);
}

} // namespace

} // namespace talvorn

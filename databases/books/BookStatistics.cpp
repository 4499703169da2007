/*
 * Keeps the result counters of a book position or move consistent and derives scores, average
 * ratings and sort orders from them. The setters recompute m_scoredGames, which then serves as the
 * divisor for scores and as the sort key.
 */
#include "databases/books/BookStatistics.h"

namespace talvorn {

void CBookStatistics::SetBlackWins(int32_t count)
{
    m_blackWins = count;
    UpdateScoredGames();
}

void CBookStatistics::SetDraws(int32_t count)
{
    m_draws = count;
    UpdateScoredGames();
}

void CBookStatistics::SetWhiteWins(int32_t count)
{
    m_whiteWins = count;
    UpdateScoredGames();
}

void CBookStatistics::SetResults(int32_t blackWins, int32_t draws, int32_t whiteWins)
{
    m_blackWins = blackWins;
    m_draws = draws;
    m_whiteWins = whiteWins;
    UpdateScoredGames();
}

// The counters are public fields, so a direct write to one leaves m_scoredGames stale until a
// setter runs.
void CBookStatistics::UpdateScoredGames()
{
    // Counters come from files and the network: add in 64 bits and saturate
    // instead of overflowing.
    const int64_t sum = int64_t{m_blackWins} + m_draws + m_whiteWins;
    m_scoredGames = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

double CBookStatistics::GetScore(int side) const
{
    if (m_scoredGames == 0) return 0.0;
    const double wins = side == 0 ? m_whiteWins : m_blackWins;
    // With 3 White wins, 2 draws and 1 Black win, White scores (3 + 1) / 6 = 0.667 and Black (1 +
    // 1) / 6 = 0.333.
    return (wins + m_draws / 2.0) / m_scoredGames;
}

int CBookStatistics::GetAverageElo(int side) const
{
    return side == 0 ? GetBookAverageElo(m_ratedWhiteGames, m_whiteRatingSum)
                     : GetBookAverageElo(m_ratedBlackGames, m_blackRatingSum);
}

double GetBookMoveScore(int32_t, int32_t draws, int32_t whiteWins, int32_t, int32_t scoredGames)
{
    if (scoredGames == 0) return 0.0;
    return (whiteWins + 0.5 * draws) / scoredGames;
}

int GetBookAverageElo(int32_t ratedGames, int64_t ratingSum)
{
    if (ratedGames == 0) return 0;
    // A sum of 7001 over 3 games averages 2333.67 and returns 2333.
    const double average = static_cast<double>(ratingSum) / ratedGames;
    // A damaged record can hold any sum: keep the result inside int.
    return static_cast<int>(std::clamp(average, double{INT32_MIN}, double{INT32_MAX}));
}

int CompareBookStatisticsByGamesAscending(const CBookStatistics& a, const CBookStatistics& b)
{
    // Comparing instead of subtracting avoids overflow when the counts lie far apart.
    return a.m_scoredGames < b.m_scoredGames ? -1 : (a.m_scoredGames > b.m_scoredGames ? 1 : 0);
}

int CompareBookStatisticsByGames(const CBookStatistics& a, const CBookStatistics& b)
{
    // Swapping the arguments reverses the order while equal counts still give 0, so a stable sort
    // keeps their sequence.
    return CompareBookStatisticsByGamesAscending(b, a);
}

} // namespace talvorn

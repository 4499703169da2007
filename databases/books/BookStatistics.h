#pragma once
// Game statistics of a book position or of a book move (the statistics of a
// move are those of the position it leads to), and the helpers that derive
// scores, average ratings and orders from them.

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

namespace talvorn {

class CBookStatistics {
public:
    int32_t m_year = 0;
    int32_t m_month = 0;
    int32_t m_day = 0;
    uint32_t m_recordWord = 0; // first word of an online record; carried only
    int32_t m_storedGames = 0; // game count as the tree-format book stores it
    int32_t m_blackWins = 0;
    int32_t m_draws = 0;
    int32_t m_whiteWins = 0;
    int32_t m_otherResults = 0; // online records only
    int32_t m_scoredGames = 0;  // White wins + draws + Black wins
    int32_t m_allGames = 0;
    int32_t m_ratedWhiteGames = 0;
    int64_t m_whiteRatingSum = 0;
    int32_t m_ratedBlackGames = 0;
    int64_t m_blackRatingSum = 0;
    std::vector<uint8_t> m_nameBytes;

    // The setters of the three result counters keep m_scoredGames their sum.
    void SetBlackWins(int32_t count);
    void SetDraws(int32_t count);
    void SetWhiteWins(int32_t count);
    void SetResults(int32_t blackWins, int32_t draws, int32_t whiteWins);

    // (wins of the side + draws / 2) / scored games; 0 without scored games.
    // side: 0 White, 1 Black.
    double GetScore(int side) const;
    // Rating sum / rated games of the side, truncated; 0 without rated games.
    int GetAverageElo(int side) const;

private:
    void UpdateScoredGames();
};

// (White wins + 0.5 * draws) / scored games; 0.0 when scored games is 0. The
// arguments are the five result counters in record order.
double GetBookMoveScore(int32_t blackWins, int32_t draws, int32_t whiteWins, int32_t otherResults, int32_t scoredGames);
// sum / count in double precision, truncated toward zero; 0 when count is 0.
int GetBookAverageElo(int32_t ratedGames, int64_t ratingSum);

// Comparators of SortBookStatistics: negative when a sorts before b.
using BookStatisticsComparator = int (*)(const CBookStatistics& a, const CBookStatistics& b);
// Ascending by scored games.
int CompareBookStatisticsByGamesAscending(const CBookStatistics& a, const CBookStatistics& b);
// Descending by scored games (the online book's order).
int CompareBookStatisticsByGames(const CBookStatistics& a, const CBookStatistics& b);

// Orders the records with the comparator; records that compare equal keep
// their earlier order. A parallel array of moves, when given, is reordered in
// the same way (it must hold as many elements as there are records).
template <class Move = int>
void SortBookStatistics(std::vector<CBookStatistics>& statistics, BookStatisticsComparator compare,
                        std::vector<Move>* moves = nullptr)
{
    std::vector<size_t> order(statistics.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return compare(statistics[a], statistics[b]) < 0; });
    std::vector<CBookStatistics> sorted;
    sorted.reserve(order.size());
    for (size_t index : order)
        sorted.push_back(std::move(statistics[index]));
    statistics = std::move(sorted);
    if (moves && moves->size() == order.size()) {
        std::vector<Move> sortedMoves;
        sortedMoves.reserve(order.size());
        for (size_t index : order)
            sortedMoves.push_back(std::move((*moves)[index]));
        *moves = std::move(sortedMoves);
    }
}

} // namespace talvorn

/*
 * Walks a list from one game to its neighbour and orders lists by game number. Both functions use
 * only the list interface, so live lists and arrays serve alike.
 */
#include "databases/ListedGames.h"

#include "databases/GameDatabase.h"
#include "databases/GameIndexList.h"

#include <algorithm>
#include <functional>

namespace talvorn {

int FindNextListedGame(CGameDatabase& database, const CGameIndexList& list, int number, int step)
{
    const int count = list.GetCount();
    if (count <= 0 || (step != 1 && step != -1)) return -1;
    int start = -1;
    // A number listed twice is taken at its first place.
    for (int i = 0; i < count && start < 0; ++i)
        if (list.GetAt(i) == number) start = i;
    if (start < 0) return -1;

    // In {4, 9, 6}, stepping +1 from 6 moves d from 2 to 3, wraps it to 0 and gives 4. Reaching
    // start again ends the loop.
    for (int d = start + step;; d += step) {
        if (d < 0)
            d = count - 1;
        else if (d == count)
            d = 0;
        if (d == start) return -1;
        const int candidate = list.GetAt(d);
        if (!database.IsTextRecord(candidate)) return candidate;
    }
}

std::unique_ptr<CGameIndexList> SortByGameNumber(CGameDatabase& database, const CGameIndexList& list, bool ascending)
{
    // Equal counts are taken to mean that every game is listed, which requires a list without
    // duplicates.
    if (list.GetCount() == database.GetGameCount()) {
        if (ascending) return std::make_unique<CAllGamesList>(&database);
        return std::make_unique<CReversedGamesList>(&database);
    }
    auto sorted = std::make_unique<CGameNumberArray>(list);
    std::vector<int32_t>& numbers = sorted->Numbers();
    if (ascending)
        std::sort(numbers.begin(), numbers.end());
    else
        std::sort(numbers.begin(), numbers.end(), std::greater<>());
    return sorted;
}

} // namespace talvorn

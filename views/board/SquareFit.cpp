/*
 * Chooses square and picture sizes by scanning size lists that need not be sorted.
 */
#include "views/board/SquareFit.h"

#include <algorithm>

namespace talvorn {

std::optional<int> LargestSizeNotAbove(const std::vector<int>& sizes, int wanted)
{
    std::optional<int> best;
    for (int size : sizes)
        if (size <= wanted && (!best || size > *best)) best = size;
    return best;
}

int FitSquareSize(int wanted, const std::vector<int>& boardSizes, const std::vector<int>& pieceSizes)
{
    wanted = std::max(wanted, 0);
    std::optional<int> snapped = LargestSizeNotAbove(boardSizes.empty() ? pieceSizes : boardSizes, wanted);
    // The board size is lowered to a piece size if one fits: boards {48}, pieces {40, 44} and
    // wanted 50 give 44, as 50 - 44 = 6 is within 50 / 8 = 6; wanted 51 stays 51.
    if (snapped && !boardSizes.empty())
        if (const auto pieces = LargestSizeNotAbove(pieceSizes, *snapped)) snapped = pieces;
    if (snapped && wanted - *snapped <= wanted / 8) return *snapped;
    return wanted;
}

std::optional<int> PictureSizeFor(const std::vector<int>& sizes, int square)
{
    std::optional<int> larger;
    for (int size : sizes)
        if (size >= square && (!larger || size < *larger)) larger = size;
    if (larger) return larger;
    // On an empty list max_element returns end, which must not be dereferenced.
    if (sizes.empty()) return std::nullopt;
    return *std::max_element(sizes.begin(), sizes.end());
}

} // namespace talvorn

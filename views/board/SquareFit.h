#pragma once
// The square size a board gets in the room it has, and the picture sizes it
// is drawn from. The pictures come in a few square sizes; a board whose room
// lies close above one of them (within an eighth) takes that size, so the
// pictures are drawn as they are; otherwise the board takes all its room and
// the pictures are scaled: down from the next larger size, or up from the
// largest.

#include <optional>
#include <vector>

namespace talvorn {

// The largest size not above wanted (the first on ties); nothing when all
// are larger.
std::optional<int> LargestSizeNotAbove(const std::vector<int>& sizes, int wanted);

// The square size for `wanted` pixels of room per square (never above it).
int FitSquareSize(int wanted, const std::vector<int>& boardSizes, const std::vector<int>& pieceSizes);

// The picture size to draw squares of `square` pixels from: the same size,
// else the smallest larger one, else the largest; nothing without sizes.
std::optional<int> PictureSizeFor(const std::vector<int>& sizes, int square);

} // namespace talvorn

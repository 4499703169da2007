#pragma once
// The checkerboard an empty medal preview shows: squares as large as the
// greatest common divisor of the client's sides, or a quarter of the shorter
// side when that divisor is too small, and never below one pixel.

#include <functional>

namespace talvorn {

// 0 for an empty client (nothing to draw).
int CheckerboardSquareSize(int width, int height, int dpiX);
// Calls fill for each square (x, y, size, dark) covering width x height.
void ForEachCheckerboardSquare(int width, int height, int size,
                               const std::function<void(int x, int y, int size, bool dark)>& fill);

} // namespace talvorn

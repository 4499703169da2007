#include "widgets/Checkerboard.h"

#include <algorithm>
#include <numeric>

namespace talvorn {

int CheckerboardSquareSize(int width, int height, int dpiX)
{
    if (width <= 0 || height <= 0) return 0;
    int size = std::gcd(height, width);
    if (size < (dpiX + 24) * 2 / 96) size = std::min(width, height) / 4;
    // A client narrower than four pixels would give squares of 0 pixels and a
    // loop that never ends.
    return std::max(size, 1);
}

void ForEachCheckerboardSquare(int width, int height, int size,
                               const std::function<void(int x, int y, int size, bool dark)>& fill)
{
    if (size <= 0) return;
    for (int x = 0; x < width; x += size)
        for (int y = 0; y < height; y += size)
            fill(x, y, size, (x + y) / size % 2 == 1);
}

} // namespace talvorn

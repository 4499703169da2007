#include "widgets/ColourContrast.h"

#include <algorithm>
#include <cmath>

namespace talvorn {
namespace {

double Channel(uint32_t colour, int shift)
{
    const double value = static_cast<double>((colour >> shift) & 0xFF) / 255.0;
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(uint32_t colour)
{
    return 0.2126 * Channel(colour, 0) + 0.7152 * Channel(colour, 8) + 0.0722 * Channel(colour, 16);
}

// `from` moved `step` sixteenths of the way to `to`.
uint32_t Mix(uint32_t from, uint32_t to, int step)
{
    uint32_t mixed = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((from >> shift) & 0xFF);
        const int b = static_cast<int>((to >> shift) & 0xFF);
        mixed |= static_cast<uint32_t>(a + (b - a) * step / 16) << shift;
    }
    return mixed;
}

// `text` where it reaches `ratio` on `background`; else `text` mixed with the
// extreme that contrasts more with the background just enough to reach it, or
// that extreme itself.
uint32_t ColourAtContrast(uint32_t text, uint32_t background, double ratio)
{
    text &= 0xFFFFFF;
    if (ContrastRatio(text, background) >= ratio) return text;
    constexpr uint32_t kBlack = 0x000000;
    constexpr uint32_t kWhite = 0xFFFFFF;
    const uint32_t extreme = IsDarkBackground(background) ? kWhite : kBlack;
    for (int step = 1; step < 16; ++step)
        if (const uint32_t mixed = Mix(text, extreme, step); ContrastRatio(mixed, background) >= ratio) return mixed;
    return extreme;
}

} // namespace

double ContrastRatio(uint32_t first, uint32_t second)
{
    const double a = Luminance(first);
    const double b = Luminance(second);
    return a > b ? (a + 0.05) / (b + 0.05) : (b + 0.05) / (a + 0.05);
}

bool IsDarkBackground(uint32_t background)
{
    return ContrastRatio(0xFFFFFF, background) > ContrastRatio(0x000000, background);
}

uint32_t ReadableTextColour(uint32_t text, uint32_t background)
{
    return ColourAtContrast(text, background, kReadableContrast);
}

uint32_t PlainTextColour(uint32_t themeText, uint32_t background)
{
    return ColourAtContrast(themeText, background, kStrongContrast);
}

} // namespace talvorn

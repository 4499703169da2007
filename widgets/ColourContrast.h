#pragma once
// Colours for a light or a dark desktop theme: how well a text colour reads on
// a background (the luminance contrast ratio of the web's accessibility
// rules, 1 to 21), and a text colour that reads: a colour chosen for a light
// window (dark blue comments, black moves) is drawn lighter on a dark theme's
// background, keeping its hue, and the other way round.

#include <cstdint>

namespace talvorn {

// Colours are 0x00BBGGRR, as the drawing code stores them.
double ContrastRatio(uint32_t first, uint32_t second);

// The smallest ratio text is drawn with.
inline constexpr double kReadableContrast = 4.5;

// `text` itself when it reads on `background`; else `text` mixed with black or
// white (whichever contrasts more with the background) just enough to reach
// kReadableContrast, or that extreme itself where nothing less reaches it.
uint32_t ReadableTextColour(uint32_t text, uint32_t background);

// Whether white reads better than black on the colour.
bool IsDarkBackground(uint32_t background);

} // namespace talvorn

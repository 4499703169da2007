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
// The ratio the plain text reaches at least (the accessibility rules' higher
// grade for body text), so that text drawn at no more than kReadableContrast
// (a grey variation) stands apart from it on every background.
inline constexpr double kStrongContrast = 7.0;

// `text` itself when it reads on `background`; else `text` mixed with black or
// white (whichever contrasts more with the background) just enough to reach
// kReadableContrast, or that extreme itself where nothing less reaches it.
uint32_t ReadableTextColour(uint32_t text, uint32_t background);

// The colour of the plain text (what a light window draws black) on
// `background`: the theme's text colour where it reaches kStrongContrast,
// else that colour moved toward black or white the same way until it does.
uint32_t PlainTextColour(uint32_t themeText, uint32_t background);

// Whether white reads better than black on the colour.
bool IsDarkBackground(uint32_t background);

} // namespace talvorn

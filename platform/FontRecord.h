#pragma once
// A font as the drawing code describes it: a signed pixel height (negative:
// character height, positive: cell height), weight, italic, underline,
// strike-out and face name. The GUI layer turns it into a toolkit font.

#include <string>

namespace talvorn {

inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;

struct CFontRecord {
    int m_height = -12;
    int m_weight = FW_NORMAL;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikeOut = false;
    std::wstring m_faceName;
    friend bool operator==(const CFontRecord&, const CFontRecord&) = default;
};

// Modifiers applied before a derived font is made; dpiY is the vertical
// resolution of the window's screen.
using FontModifier = void (*)(CFontRecord& font, int dpiY);

void FontMakeBold(CFontRecord& font, int dpiY);
void FontMakeUnderline(CFontRecord& font, int dpiY);
void FontMakeStrikeOut(CFontRecord& font, int dpiY);
// One point larger: the height moves away from zero by dpiY / 72 (0 counts
// as positive).
void FontMakeLarger(CFontRecord& font, int dpiY);
// One point smaller: the height moves toward zero by dpiY / 72.
void FontMakeSmaller(CFontRecord& font, int dpiY);

} // namespace talvorn

/*
 * Changes a font record in place through functions of one shared signature, so each can serve as a
 * FontModifier.
 */
#include "platform/FontRecord.h"

namespace talvorn {

void FontMakeBold(CFontRecord& font, int) { font.m_weight = FW_BOLD; }

void FontMakeUnderline(CFontRecord& font, int) { font.m_underline = true; }

void FontMakeStrikeOut(CFontRecord& font, int) { font.m_strikeOut = true; }

void FontMakeLarger(CFontRecord& font, int dpiY)
{
    // Whole pixels only: 96 dpi gives 1, so -12 becomes -13; below 72 dpi nothing changes.
    const int step = dpiY / 72;
    font.m_height += font.m_height < 0 ? -step : step;
}

void FontMakeSmaller(CFontRecord& font, int dpiY)
{
    const int step = dpiY / 72;
    font.m_height += font.m_height < 0 ? step : -step;
}

} // namespace talvorn

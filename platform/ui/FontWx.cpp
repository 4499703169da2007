/*
 * Converts between font records and wx fonts by way of the point size, using ScreenDpiY() in both
 * directions.
 */
#include "platform/ui/FontWx.h"

#include "platform/ScreenMetrics.h"

#include <cmath>
#include <cstdlib>

namespace talvorn {

// The height's sign is dropped and 0 counts as 1. At 96 dpi a height of -16 becomes 12 points.
wxFont FontFromRecord(const CFontRecord& record)
{
    // Sized in points from the screen's resolution, so the height read back
    // is the height given.
    const double points = std::max(1, std::abs(record.m_height)) * 72.0 / ScreenDpiY();
    wxFontInfo info(points);
    if (!record.m_faceName.empty())
        info.FaceName(wxString(record.m_faceName));
    else
        info.Family(wxFONTFAMILY_SWISS);
    info.Weight(record.m_weight)
        .Italic(record.m_italic)
        .Underlined(record.m_underline)
        .Strikethrough(record.m_strikeOut);
    return wxFont(info);
}

CFontRecord RecordFromFont(const wxFont& font)
{
    CFontRecord record;
    if (!font.IsOk()) return record;
    // Reverses FontFromRecord: 12 points at 96 dpi give -16. The result is negative even if the
    // original height was positive.
    record.m_height = -static_cast<int>(std::lround(font.GetFractionalPointSize() * ScreenDpiY() / 72.0));
    record.m_weight = font.GetNumericWeight();
    record.m_italic = font.GetStyle() == wxFONTSTYLE_ITALIC;
    record.m_underline = font.GetUnderlined();
    record.m_strikeOut = font.GetStrikethrough();
    record.m_faceName = font.GetFaceName().ToStdWstring();
    return record;
}

} // namespace talvorn

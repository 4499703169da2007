/*
 * Splits text into runs by character code, then draws or measures the runs one after another. Both
 * ways carry an x position from run to run and switch the DC's font for one run at a time, so each
 * run starts from the context's own font.
 */
#include "widgets/ui/FigurineText.h"

#include "platform/ui/DcDraw.h"

#include <algorithm>

namespace talvorn {

namespace {

// Selects the figurine font for a figurine run (without one given, the
// figurine face at the context font's size) and restores the old font.
class RunFont {
public:
    RunFont(wxDC& dc, bool figurine, const wxFont& figurineFont) : m_dc(dc), m_old(dc.GetFont())
    {
        if (figurine) dc.SetFont(figurineFont.IsOk() ? figurineFont : FigurineFontLike(m_old));
    }
    ~RunFont() { m_dc.SetFont(m_old); }

private:
    wxDC& m_dc;
    wxFont m_old;
};

} // namespace

wxFont FigurineFontLike(const wxFont& base)
{
    wxFont font = base.IsOk() ? base : *wxNORMAL_FONT;
    // When the face can't be set, the caller gets its own font back, even an invalid one, not the
    // normal font substituted above.
    if (!font.SetFaceName(kFigurineFaceName)) return base;
    return font;
}

bool HasFigurines(const std::wstring& text)
{
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= kFirstFigurineChar; });
}

std::vector<CTextRun> SplitFigurineRuns(const std::wstring& text)
{
    std::vector<CTextRun> runs;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool figurine = text[i] >= kFirstFigurineChar;
        // A run starts with length 0 and the next line counts its first character. "ab", one
        // figurine and "c" give the runs {0, 2, false}, {2, 1, true} and {3, 1, false}.
        if (runs.empty() || runs.back().m_figurine != figurine) runs.push_back({i, 0, figurine});
        ++runs.back().m_length;
    }
    return runs;
}

void DrawFigurineText(wxDC& dc, const std::wstring& text, CRect& rect, unsigned flags, const wxFont& figurineFont)
{
    const std::vector<CTextRun> runs = SplitFigurineRuns(text);
    const CRect area = rect;
    CRect drawn{};
    int x = area.left;
    for (size_t i = 0; i < runs.size(); ++i) {
        const std::wstring part = text.substr(runs[i].m_start, runs[i].m_length);
        RunFont font(dc, runs[i].m_figurine, figurineFont);
        CRect run{x, area.top, area.right, area.bottom};
        if (i + 1 < runs.size()) {
            CRect measured{x, area.top, area.right, area.bottom};
            DrawTextFlags(dc, part, measured, flags | DT_CALCRECT);
            run.right = x + measured.Width();
        }
        TextOutOpaqueClipped(dc, run, part);
        drawn = UnionRect(drawn, run);
        x = drawn.right;
    }
    // Empty text leaves a rectangle without width or height at the area's top left corner, not at
    // the origin.
    if (runs.empty()) drawn = CRect{area.left, area.top, area.left, area.top};
    rect = drawn;
}

CFigurineExtent MeasureFigurineText(wxDC& dc, const std::wstring& text, int maxWidth, const wxFont& figurineFont)
{
    CFigurineExtent extent;
    int x = 0;
    for (const CTextRun& run : SplitFigurineRuns(text)) {
        RunFont font(dc, run.m_figurine, figurineFont);
        // A run gets only the width left over: with maxWidth 100 and a first run 60 wide, the
        // second is measured against 40.
        const CTextExtent part = MeasureTextExtent(dc, text.substr(run.m_start, run.m_length), maxWidth - x);
        // Past maxWidth nothing more counts as fitting, but positions and width are still added.
        if (x < maxWidth) extent.m_fit += part.m_fit;
        for (int position : part.m_positions)
            extent.m_positions.push_back(x + position);
        x += part.m_size.cx;
        extent.m_size.cy = std::max(extent.m_size.cy, part.m_size.cy);
    }
    extent.m_size.cx = x;
    return extent;
}

} // namespace talvorn

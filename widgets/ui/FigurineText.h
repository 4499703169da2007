#pragma once
// Notation text in which chess figurines (characters from U+E000) come from
// the figurine font and everything else from the context's font.

#include "platform/Geometry.h"

#include <wx/dc.h>
#include <wx/font.h>

#include <string>
#include <vector>

namespace talvorn {

inline constexpr wchar_t kFirstFigurineChar = 0xE000;
// The face of the figurine font the program installs at start.
inline constexpr const char* kFigurineFaceName = "KRArialLink";

// The figurine font at the size, weight and style of `base`; `base` itself
// when the figurine face is not installed.
wxFont FigurineFontLike(const wxFont& base);
bool HasFigurines(const std::wstring& text);

struct CTextRun {
    size_t m_start = 0;
    size_t m_length = 0;
    bool m_figurine = false;
};
// The runs of figurine and of other characters, in order.
std::vector<CTextRun> SplitFigurineRuns(const std::wstring& text);

// Draws the runs side by side from the rectangle's left: each run but the
// last as wide as it measures with the flags (plus DT_CALCRECT), the last to
// the rectangle's right edge; each opaque, clipped and reaching the
// rectangle's bottom. The rectangle becomes the union of the runs.
void DrawFigurineText(wxDC& dc, const std::wstring& text, CRect& rect, unsigned flags, const wxFont& figurineFont);

struct CFigurineExtent {
    CSize m_size;
    int m_fit = 0;                // characters that fit into the width
    std::vector<int> m_positions; // x after each character, from the text's start
};
CFigurineExtent MeasureFigurineText(wxDC& dc, const std::wstring& text, int maxWidth, const wxFont& figurineFont);

} // namespace talvorn

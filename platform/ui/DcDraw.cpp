/*
 * Draws pictures and text on a wxDC, with text layout steered by DT_ flags. Pictures are scaled,
 * masked or stripped of alpha as copies, so the caller's image stays as it was, and an invalid one
 * draws nothing. Flagged text goes through prefix stripping, line splitting or wrapping, and
 * shortening before it is measured and drawn. Two process-wide atomic switches start on; only the
 * alpha one changes the drawing done here.
 */
#include "platform/ui/DcDraw.h"

#include "platform/ui/GraphicsSupport.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <atomic>

namespace talvorn {

namespace {

std::atomic<bool> g_alphaBlending{true};
std::atomic<bool> g_drawingLibrary{true};

std::vector<std::wstring> SplitLines(const std::wstring& text)
{
    std::vector<std::wstring> lines(1);
    for (wchar_t c : text) {
        if (c == L'\n')
            lines.emplace_back();
        else if (c != L'\r')
            lines.back().push_back(c);
    }
    return lines;
}

// Breaks a line at blanks so each piece fits the width; a word wider than
// the width stands alone.
std::vector<std::wstring> WrapLine(wxDC& dc, const std::wstring& line, int width)
{
    std::vector<std::wstring> out;
    std::wstring current;
    size_t pos = 0;
    // The test is <= so that an empty line still runs once and gives one empty piece, which keeps
    // blank lines in the text. For "ab cd" pos goes 0, 3, 6 and the loop ends past size 5.
    while (pos <= line.size()) {
        size_t end = line.find(L' ', pos);
        if (end == std::wstring::npos) end = line.size();
        const std::wstring word = line.substr(pos, end - pos);
        const std::wstring candidate = current.empty() ? word : current + L' ' + word;
        if (!current.empty() && dc.GetTextExtent(candidate).GetWidth() > width) {
            out.push_back(current);
            current = word;
        } else {
            current = candidate;
        }
        pos = end + 1;
    }
    out.push_back(current);
    return out;
}

std::wstring WithEllipsis(wxDC& dc, const std::wstring& text, int width)
{
    if (dc.GetTextExtent(text).GetWidth() <= width) return text;
    std::wstring cut = text;
    // Drops characters from the end until the rest fits together with the dots. When even the dots
    // are too wide, cut runs empty and they are returned alone.
    while (!cut.empty() && dc.GetTextExtent(cut + L"...").GetWidth() > width)
        cut.pop_back();
    return cut + L"...";
}

std::wstring StripPrefix(const std::wstring& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the marker and copies the character after it, so "&Open" gives "Open" and "&&"
        // gives one ampersand; a lone & at the end is kept.
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        out.push_back(text[i]);
    }
    return out;
}

} // namespace

bool IsAlphaBlendingAvailable() { return g_alphaBlending; }

void SetAlphaBlendingAvailable(bool available) { g_alphaBlending = available; }

bool IsDrawingLibraryAvailable() { return g_drawingLibrary; }

void SetDrawingLibraryAvailable(bool available) { g_drawingLibrary = available; }

wxRect ToWxRect(const CRect& rect) { return wxRect(rect.left, rect.top, rect.Width(), rect.Height()); }

CRect FromWxRect(const wxRect& rect) { return CRect::FromSize(rect.x, rect.y, rect.width, rect.height); }

void BlitCopy(wxDC& destination, int x, int y, int width, int height, wxDC* source, int sourceX, int sourceY)
{
    if (source != nullptr) destination.Blit(x, y, width, height, source, sourceX, sourceY, wxCOPY);
}

void StretchCopy(wxDC& destination, int x, int y, int width, int height, const wxImage& picture, const wxRect& source)
{
    if (width == 0 || height == 0 || !picture.IsOk()) return;
    // GetSubImage needs a rectangle that lies inside the picture.
    const wxRect clipped = source.Intersect(wxRect(0, 0, picture.GetWidth(), picture.GetHeight()));
    if (clipped.IsEmpty()) return;
    wxImage part = picture.GetSubImage(clipped);
    part.Rescale(std::abs(width), std::abs(height), wxIMAGE_QUALITY_NORMAL);
    if (width < 0) part = part.Mirror(true);
    if (height < 0) part = part.Mirror(false);
    // A negative size mirrors the picture and extends it left or up from the given point: x 100
    // with width -40 covers 60 to 100.
    destination.DrawBitmap(wxBitmap(part), width < 0 ? x + width : x, height < 0 ? y + height : y, true);
}

void TransparentCopy(wxDC& destination, int x, int y, const wxImage& picture, COLORREF key)
{
    if (!picture.IsOk()) return;
    wxImage masked = picture.Copy();
    // Without alpha, the key colour alone decides which pixels are left out.
    if (masked.HasAlpha()) masked.ClearAlpha();
    masked.SetMaskColour(GetRValue(key), GetGValue(key), GetBValue(key));
    destination.DrawBitmap(wxBitmap(masked), x, y, true);
}

void AlphaCopy(wxDC& destination, int x, int y, const wxImage& picture)
{
    if (!picture.IsOk()) return;
    if (IsAlphaBlendingAvailable() || !picture.HasAlpha()) {
        destination.DrawBitmap(wxBitmap(picture), x, y, true);
        return;
    }
    wxImage opaque = picture.Copy();
    opaque.ClearAlpha();
    // Passing false ignores a mask as well, so the full rectangle is painted.
    destination.DrawBitmap(wxBitmap(opaque), x, y, false);
}

void TextOutOpaqueClipped(wxDC& dc, const CRect& rect, const std::wstring& text)
{
    if (rect.IsEmpty()) return;
    wxDCClipper clip(dc, ToWxRect(rect));
    const wxBrush old = dc.GetBrush();
    const wxPen oldPen = dc.GetPen();
    dc.SetBrush(wxBrush(dc.GetTextBackground()));
    // The filled rectangle would otherwise be outlined with the current pen.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(ToWxRect(rect));
    dc.SetBrush(old);
    dc.SetPen(oldPen);
    dc.DrawText(wxString(text), rect.left, rect.top);
}

// Returns the height of all lines. With DT_CALCRECT it draws nothing and sets the right and bottom
// edges of rect instead; DT_WORDBREAK wraps to the width rect has on entry, so that must be set
// even for measuring.
int DrawTextFlags(wxDC& dc, const std::wstring& text, CRect& rect, unsigned flags)
{
    const std::wstring shown = (flags & DT_NOPREFIX) ? text : StripPrefix(text);
    std::vector<std::wstring> lines;
    if (flags & DT_SINGLELINE) {
        std::wstring single = shown;
        std::replace(single.begin(), single.end(), L'\n', L' ');
        lines.push_back(single);
    } else {
        for (const std::wstring& line : SplitLines(shown)) {
            if (flags & DT_WORDBREAK) {
                for (std::wstring& piece : WrapLine(dc, line, rect.Width()))
                    lines.push_back(std::move(piece));
            } else {
                lines.push_back(line);
            }
        }
    }
    // Runs before measuring, so DT_CALCRECT reports the width of the shortened lines.
    if (flags & DT_END_ELLIPSIS)
        for (std::wstring& line : lines)
            line = WithEllipsis(dc, line, rect.Width());
    const int lineHeight = dc.GetCharHeight();
    int width = 0;
    for (const std::wstring& line : lines)
        width = std::max(width, dc.GetTextExtent(wxString(line)).GetWidth());
    const int height = lineHeight * static_cast<int>(lines.size());
    if (flags & DT_CALCRECT) {
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
        return height;
    }
    int y = rect.top;
    // Vertical alignment applies to single-line text only. With top 10, bottom 50 and a line
    // height of 16, DT_VCENTER starts at 10 + (40 - 16) / 2 = 22.
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER)
            y = rect.top + (rect.Height() - height) / 2;
        else if (flags & DT_BOTTOM)
            y = rect.bottom - height;
    }
    wxDCClipper clip(dc, ToWxRect(rect));
    for (const std::wstring& line : lines) {
        const int lineWidth = dc.GetTextExtent(wxString(line)).GetWidth();
        int x = rect.left;
        if (flags & DT_CENTER)
            x = rect.left + (rect.Width() - lineWidth) / 2;
        else if (flags & DT_RIGHT)
            x = rect.right - lineWidth;
        dc.DrawText(wxString(line), x, y);
        y += lineHeight;
    }
    return height;
}

CTextExtent MeasureTextExtent(wxDC& dc, const std::wstring& text, int maxWidth)
{
    CTextExtent extent;
    wxArrayInt widths;
    const wxString wide(text);
    dc.GetPartialTextExtents(wide, widths);
    for (size_t i = 0; i < widths.size(); ++i) {
        extent.m_positions.push_back(widths[i]);
        // widths[i] is the width of the first i + 1 characters, so the last one within the limit
        // gives the count that fits: 10, 18, 25 against 20 gives 2.
        if (widths[i] <= maxWidth) extent.m_fit = static_cast<int>(i + 1);
    }
    const wxSize size = dc.GetTextExtent(wide);
    // Empty text still gets the height of a line.
    extent.m_size = {size.GetWidth(), text.empty() ? dc.GetCharHeight() : size.GetHeight()};
    return extent;
}

} // namespace talvorn

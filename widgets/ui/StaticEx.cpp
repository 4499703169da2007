/*
 * Paints a wrapped, read-only text in a pane and can tell how tall that text would be at a given
 * width. Render narrows the area by the right inset and passes it to Draw, which gets its lines
 * from ShownLines and aligns them by the static style bits. Measuring and drawing share WrapForDc
 * and the same left indent of half a character, so both break lines alike when given the same
 * width. The setters only store state and ask for a repaint; wrapping is done anew each time.
 */
#include "widgets/ui/StaticEx.h"
#include "widgets/ui/ReadableColour.h"

#include "widgets/TextWrap.h"
#include "platform/DialogTemplate.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/CommandIds.h"

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

namespace talvorn {

namespace {

// Measures with the font currently selected in dc, so callers must set the font first.
std::vector<std::wstring> WrapForDc(const wxDC& dc, const wxString& text, int width)
{
    return WrapText(text.ToStdWstring(), width,
                    [&dc](std::wstring_view line) { return dc.GetTextExtent(wxString(line.data(), line.size())).x; });
}

} // namespace

CStaticEx::CStaticEx(wxWindow* parent, const wxString& text, uint32_t staticStyle, const wxPoint& position,
                     const wxSize& size, long style, wxWindowID id)
    : CPaneWindow(parent, id == wxID_NONE ? WxIdFromCommand(kStaticExId) : id, position, size,
                  style | wxFULL_REPAINT_ON_RESIZE),
      m_staticStyle(staticStyle)
{
    if (!text.empty()) CPaneWindow::SetLabel(text);
}

void CStaticEx::SetLabel(const wxString& text)
{
    CPaneWindow::SetLabel(text);
    Refresh(false);
}

void CStaticEx::SetStaticStyle(uint32_t style)
{
    m_staticStyle = style;
    Refresh(false);
}

int CStaticEx::CalcTextHeight(int width) const
{
    wxClientDC dc(const_cast<CStaticEx*>(this));
    dc.SetFont(GetFont());
    const int indent = dc.GetCharWidth() / 2;
    const auto lines = WrapForDc(dc, GetLabel(), std::max(1, width - indent));
    // The extra space is 4 pixels at 96 DPI, scaled and rounded to the nearest: 144 DPI gives 156
    // * 4 / 96 = 6. The right inset is not taken off here, so width must already exclude it.
    return static_cast<int>(lines.size()) * dc.GetCharHeight() + (ScreenDpiY() + 12) * 4 / 96;
}

void CStaticEx::Render(wxDC& dc, const wxSize& size)
{
    if (size.x <= 0 || size.y <= 0) return;
    Draw(dc, wxSize(std::max(1, size.x - m_rightInset), size.y));
}

void CStaticEx::SetRightInset(int inset)
{
    inset = std::max(0, inset);
    if (inset == m_rightInset) return;
    m_rightInset = inset;
    Refresh();
}

std::vector<wxString> CStaticEx::ShownLines(wxDC& dc, const wxSize& size) const
{
    dc.SetFont(GetFont());
    const int width = std::max(1, size.x - dc.GetCharWidth() / 2);
    std::vector<std::wstring> lines = WrapForDc(dc, GetLabel(), width);
    // At least one line is kept, even when the control is lower than a line of text.
    const int fitting = std::max(1, size.y / std::max(1, dc.GetCharHeight()));
    if (static_cast<int>(lines.size()) > fitting) {
        // The last line that shows takes the next one too: too wide, it ends
        // with an ellipsis.
        const size_t last = static_cast<size_t>(fitting) - 1;
        // With a height of 40 and lines of 16, two fit: of five lines the second becomes the
        // second and third joined, and the rest are dropped.
        lines[last] += L' ' + lines[last + 1];
        lines.resize(last + 1);
    }
    std::vector<wxString> shown;
    for (const std::wstring& line : lines)
        shown.push_back(wxControl::Ellipsize(wxString(line), dc, wxELLIPSIZE_END, width));
    return shown;
}

void CStaticEx::Draw(wxDC& dc, const wxSize& size)
{
    dc.SetFont(GetFont());
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    dc.SetBackground(wxBrush(window));
    // Clears the whole surface, not just size, so the strip left free by the right inset gets the
    // background too.
    dc.Clear();
    dc.SetTextForeground(ReadableOn(GetForegroundColour(), window));
    const int left = dc.GetCharWidth() / 2;
    const int width = std::max(1, size.x - left);
    const std::vector<wxString> lines = ShownLines(dc, size);
    const int lineHeight = dc.GetCharHeight();
    const int total = static_cast<int>(lines.size()) * lineHeight;
    // Two lines of 16 in a height of 50 start at 9. A line taller than the control gets a negative
    // y and is cut at top and bottom alike.
    int y = (m_staticStyle & SS_CENTERIMAGE) ? (size.y - total) / 2 : 0;
    for (const wxString& line : lines) {
        const int extent = dc.GetTextExtent(line).x;
        int x = left;
        // The type is a number in the low bits, not a set of flags, so it is masked and compared
        // whole. With left 4, width 96 and extent 40, centred text starts at 32 and right-aligned
        // text at 60.
        switch (m_staticStyle & SS_TYPEMASK) {
        case SS_CENTER: x = left + (width - extent) / 2; break;
        case SS_RIGHT: x = left + width - extent; break;
        default: break;
        }
        dc.DrawText(line, x, y);
        y += lineHeight;
    }
}

} // namespace talvorn

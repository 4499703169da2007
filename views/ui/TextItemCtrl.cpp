/*
 * Shows the items of a text model in a scrolling window by drawing them into a back buffer and
 * copying that buffer on paint. Window events pass to the model as sizes, taps and scroll codes,
 * and the model gets the control back as its measurer and host for text widths, drawing and the
 * scroll bar. Model rectangles are in document coordinates; subtracting the top of the view
 * rectangle gives the position in both the buffer and the client area. A model must be set before
 * Start, and the size, mouse and scroll handlers do nothing until Start has run.
 */
#include "views/ui/TextItemCtrl.h"
#include "widgets/ui/ReadableColour.h"

#include "platform/ui/ColorRef.h"
#include "platform/ui/DcDraw.h"
#include "widgets/ColourContrast.h"
#include "platform/ScreenMetrics.h"
#include "widgets/ui/FigurineText.h"

#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <algorithm>
#include <cstdlib>

namespace talvorn {
namespace {

// Only the vertical position scrolls: with scroll 100, a document rectangle at top 130 lands at
// client row 30, its left edge unchanged.
wxRect ToClient(const CRect& documentRect, int scroll)
{
    return wxRect(documentRect.left, documentRect.top - scroll, documentRect.Width(), documentRect.Height());
}

} // namespace

CTextItemCtrl::CTextItemCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : CTextItemCtrl(parent, id, position, size, DeferModel{})
{
    // Start uses the model at once, so it has to be set first. The control passes itself twice,
    // once for each of the two interfaces the model works through.
    SetModel(std::make_unique<CTextItemModel>(*this, *this));
    Start();
}

// The 1 by 1 bitmap only gives Measure's memory DC something to select; nothing is drawn on it. No
// model exists yet when this constructor ends, so the handlers bound here must cope with that.
CTextItemCtrl::CTextItemCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, DeferModel)
    : CPaneWindow(parent, id, position, size, wxVSCROLL | wxALWAYS_SHOW_SB | wxWANTS_CHARS), m_measureBitmap(1, 1, 24)
{
    // With nothing to scroll the bar is disabled, not hidden.
    AlwaysShowScrollbars(false, true);
    Bind(wxEVT_SIZE, &CTextItemCtrl::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &CTextItemCtrl::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CTextItemCtrl::OnLeftDouble, this);
    Bind(wxEVT_MOUSEWHEEL, &CTextItemCtrl::OnWheel, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &CTextItemCtrl::OnSysColourChanged, this);
    // One handler serves all eight scroll events and tells them apart by their type.
    for (const wxEventType type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(wxEventTypeTag<wxScrollWinEvent>(type), &CTextItemCtrl::OnScroll, this);
}

CTextItemCtrl::~CTextItemCtrl() = default;

void CTextItemCtrl::Start()
{
    m_started = true;
    // The colours come after the model, whose read-only state chooses them, and before Initialise,
    // so that whatever is drawn from there on has a valid background.
    UpdateSysColours();
    const wxSize client = GetClientSize();
    m_model->Initialise(client.x, client.y);
}

// Needs a model. The flag is set first because UpdateSysColours reads it back; the buffer is then
// redrawn on the new background before the window is asked to repaint from it. Before Start only
// the flag and the colours change.
void CTextItemCtrl::SetReadOnly(bool readOnly)
{
    m_model->SetReadOnly(readOnly);
    UpdateSysColours();
    if (m_started) {
        DrawArea(m_model->GetViewRect());
        Refresh(false);
    }
}

void CTextItemCtrl::SetFigurineFont(const wxFont& font)
{
    m_figurineFont = font;
    // Another font changes the measured widths, so the old line breaks no longer hold. Before
    // Start there is no layout to renew.
    if (m_started) m_model->ResetLayout();
}

void CTextItemCtrl::UpdateSysColours()
{
    m_highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    m_highlightText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    // Without a model, as during construction, the control counts as editable.
    const bool readOnly = m_model && m_model->IsReadOnly();
    m_background = wxSystemSettings::GetColour(readOnly ? wxSYS_COLOUR_BTNFACE : wxSYS_COLOUR_WINDOW);
    m_plainText = wxSystemSettings::GetColour(readOnly ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_WINDOWTEXT);
    SetBackgroundColour(m_background);
}

void CTextItemCtrl::OnSysColourChanged(wxSysColourChangedEvent& event)
{
    event.Skip();
    UpdateSysColours();
    if (m_started) m_model->RedrawItem(m_model->GetSelectedItem());
}

void CTextItemCtrl::Render(wxDC& dc, const wxSize& size)
{
    // Until RecreateBuffer has run there is nothing to copy, and the base pane paints instead.
    if (!m_buffer.IsOk()) {
        CPaneWindow::Render(dc, size);
        return;
    }
    // The client may have grown without a size event (a scroll bar went
    // away): what the buffer does not cover shows the background.
    if (size.x > m_buffer.GetWidth() || size.y > m_buffer.GetHeight()) CPaneWindow::Render(dc, size);
    dc.DrawBitmap(m_buffer, 0, 0);
}

// Measures with the same two fonts that DrawArea and DrawFragment use, so widths and drawing
// agree. The positions vector grows but does not shrink: if it holds ten entries and four are
// measured, the last six keep their old values, so its size says nothing about the text.
CTextMeasure CTextItemCtrl::Measure(std::wstring_view text, int maxWidth, std::vector<int>& positions)
{
    wxMemoryDC dc(m_measureBitmap);
    dc.SetFont(GetFont());
    const CFigurineExtent extent = MeasureFigurineText(dc, std::wstring(text), maxWidth, m_figurineFont);
    if (positions.size() < extent.m_positions.size()) positions.resize(extent.m_positions.size());
    std::copy(extent.m_positions.begin(), extent.m_positions.end(), positions.begin());
    return {extent.m_size, extent.m_fit};
}

// Changes only the buffer; the screen follows when InvalidateArea or a refresh leads to a paint.
// The area is cleared before its fragments are drawn, so old letters do not show through.
void CTextItemCtrl::DrawArea(const CRect& documentRect)
{
    if (!m_buffer.IsOk()) return;
    std::vector<const CTextFragment*> fragments;
    const CRect area = m_model->VisibleFragments(documentRect, fragments);
    if (area.IsEmpty()) return;
    wxMemoryDC dc(m_buffer);
    const int scroll = m_model->GetViewRect().top;
    // Without a pen the rectangle is filled to its edges and gets no outline.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(m_background));
    dc.DrawRectangle(ToClient(area, scroll));
    dc.SetFont(GetFont());
    for (const CTextFragment* fragment : fragments)
        DrawFragment(dc, *fragment);
}

void CTextItemCtrl::DrawFragment(wxDC& dc, const CTextFragment& fragment)
{
    // A fragment is a run of its item's text: first 4 and count 4 in "Nf3 good" give "good". A
    // picture item uses only the rectangle's top left corner.
    const CTextItem& item = *fragment.m_owner;
    const int scroll = m_model->GetViewRect().top;
    CRect rect = fragment.m_rect;
    rect.Offset(0, -scroll);
    if (item.m_image) {
        const auto* picture = dynamic_cast<const CBitmapItemImage*>(item.m_image.get());
        // A picture of another class, or one without a valid bitmap, leaves just the cleared
        // background.
        if (!picture || !picture->Bitmap().IsOk()) return;
        if (item.m_flags & TextItemFlag::MagentaKey)
            TransparentCopy(dc, rect.left, rect.top, picture->Bitmap().ConvertToImage(), kMagenta);
        else
            dc.DrawBitmap(picture->Bitmap(), rect.left, rect.top, false);
        return;
    }
    // Compared by address, so every fragment of the selected item is highlighted, also when the
    // item is broken over several lines, while another item with the same text is not.
    const bool selected = &item == m_model->GetSelectedItem();
    // The items' colours are chosen for a light window. The plain text
    // (black there) is drawn in the theme's text colour, strong enough to
    // stand apart from the grey variations; the other colours are drawn
    // lighter on a dark theme's background, just enough to read, so that the
    // variations stay grey.
    const COLORREF background = FromWxColour(m_background);
    const COLORREF colour = (item.m_colour & 0xFFFFFF) == kPlainTextColour
        ? PlainTextColour(FromWxColour(m_plainText), background)
        : ReadableTextColour(item.m_colour, background);
    // The theme's selection colours need not read on each other either.
    const wxColour text = selected ? ReadableOn(m_highlightText, m_highlight) : ToWxColour(colour);
    dc.SetTextForeground(text);
    dc.SetTextBackground(selected ? m_highlight : m_background);
    // Solid mode paints the text background behind the letters, which makes the selection visible.
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    const std::wstring shown = item.m_text.substr(fragment.m_first, fragment.m_count);
    // Kept for the underline, whatever DrawFigurineText does with the rectangle it is handed.
    const CRect area = rect;
    DrawFigurineText(dc, shown, rect, 0, m_figurineFont);
    if (item.m_flags & TextItemFlag::Underlined) DrawUnderline(dc, shown, area, text);
}

void CTextItemCtrl::DrawUnderline(wxDC& dc, const std::wstring& text, const CRect& area, const wxColour& colour)
{
    // Drawn whole pixels in the text's own colour: the font's underline
    // falls between two rows, and a small mark ("***") would have no pixel
    // of its colour at all.
    wxCoord width = 0, height = 0, descent = 0;
    dc.GetTextExtent(wxString(text), &width, &height, &descent);
    const int thickness = std::max(1, ScaleY(1));
    // One row below the baseline, but held inside the area: top 20, height 16 and descent 4 give
    // row 33; with bottom 34 and thickness 2 it becomes 32.
    const int y = std::min(area.top + height - descent + 1, area.bottom - thickness);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(area.left, y, std::min<int>(width, area.Width()), thickness);
}

void CTextItemCtrl::InvalidateArea(const CRect& documentRect)
{
    RefreshRect(ToClient(documentRect, m_model->GetViewRect().top), false);
}

// With height 100 and delta 30, rows 30 to 99 move to 0 to 69. Rows 70 to 99 keep their old
// pixels, so the caller has to draw the uncovered strip.
void CTextItemCtrl::ScrollBuffer(int delta)
{
    if (!m_buffer.IsOk()) return;
    const int width = m_buffer.GetWidth();
    const int height = m_buffer.GetHeight();
    const int kept = height - std::abs(delta);
    // A jump of a full height or more keeps nothing, and an empty sub-bitmap could not be made.
    if (kept <= 0) return;
    // The part that stays visible moves up (delta > 0) or down.
    const wxBitmap part = m_buffer.GetSubBitmap(wxRect(0, delta > 0 ? delta : 0, width, kept));
    // The kept part is a bitmap of its own, so source and target rows may overlap without spoiling
    // each other.
    wxMemoryDC dc(m_buffer);
    dc.DrawBitmap(part, 0, delta > 0 ? 0 : -delta, false);
}

void CTextItemCtrl::RecreateBuffer()
{
    const wxSize client = GetClientSize();
    // A bitmap needs at least one pixel each way, and a collapsed window has a client size of
    // zero. The old contents are lost, so everything has to be drawn again.
    m_buffer = wxBitmap(std::max(1, client.x), std::max(1, client.y), 24);
    wxMemoryDC dc(m_buffer);
    dc.SetBackground(wxBrush(m_background));
    dc.Clear();
}

void CTextItemCtrl::SetScrollInfo(int maximum, int page, int position)
{
    // wx takes position, page and range in that order. With maximum 500 and page 100 the last
    // position is 400.
    SetScrollbar(wxVERTICAL, position, page, maximum, true);
}

// The override hides the wx method of the same name, so the call must name its class.
int CTextItemCtrl::GetScrollPos() const { return wxWindow::GetScrollPos(wxVERTICAL); }

void CTextItemCtrl::PostScroll(ScrollCode code, int position)
{
    // Runs from the event loop after the current event is done. wx drops pending calls of a
    // destroyed window, so the captured pointer does not outlive it.
    CallAfter([this, code, position] { m_model->OnScroll(code, position); });
}

void CTextItemCtrl::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // Size events can arrive before a derived window has set its model.
    if (!m_started) return;
    const wxSize client = GetClientSize();
    m_model->OnSize(client.x, client.y);
}

void CTextItemCtrl::OnLeftDown(wxMouseEvent& event)
{
    if (!m_started) return;
    // The point is in client coordinates. A tap the model refuses ends here: it neither takes the
    // focus nor reaches the default handling.
    if (!m_model->OnTap({event.GetX(), event.GetY()})) return;
    SetFocus();
    event.Skip();
}

void CTextItemCtrl::OnLeftDouble(wxMouseEvent& event)
{
    if (!m_started) return;
    m_model->OnDoubleTap({event.GetX(), event.GetY()});
    event.Skip();
}

void CTextItemCtrl::OnWheel(wxMouseEvent& event)
{
    if (!m_started) return;
    // A rotation of 240 with a delta of 120 makes two steps; a positive rotation scrolls up. The
    // maximum keeps a delta of zero from dividing.
    const int lines = event.GetWheelRotation() / std::max(1, event.GetWheelDelta());
    for (int i = 0; i < std::abs(lines); ++i)
        m_model->OnScroll(lines > 0 ? ScrollCode::LineUp : ScrollCode::LineDown, 0);
}

void CTextItemCtrl::OnScroll(wxScrollWinEvent& event)
{
    if (!m_started) return;
    const wxEventType type = event.GetEventType();
    ScrollCode code = ScrollCode::EndScroll;
    if (type == wxEVT_SCROLLWIN_TOP)
        code = ScrollCode::Top;
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
        code = ScrollCode::Bottom;
    else if (type == wxEVT_SCROLLWIN_LINEUP)
        code = ScrollCode::LineUp;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        code = ScrollCode::LineDown;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        code = ScrollCode::PageUp;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        code = ScrollCode::PageDown;
    else if (type == wxEVT_SCROLLWIN_THUMBTRACK)
        code = ScrollCode::ThumbTrack;
    else if (type == wxEVT_SCROLLWIN_THUMBRELEASE)
        code = ScrollCode::ThumbPosition;
    // The position matters for the two thumb events; for the others the code alone says what to
    // do.
    m_model->OnScroll(code, event.GetPosition());
}

} // namespace talvorn

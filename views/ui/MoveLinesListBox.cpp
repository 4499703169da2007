/*
 * Shows move lines as rows of a virtual list box and tells the parent when one is chosen by a
 * click or by Return. The given source is kept, because painting formats each visible row from it
 * again, while the prepared row texts set the number of rows. The event sent to the parent carries
 * the control's id and a notification code but no row, so the receiver has to ask the list for its
 * selection.
 */
#include "views/ui/MoveLinesListBox.h"
#include "widgets/ui/ReadableColour.h"

#include "platform/ScreenMetrics.h"
#include "platform/ui/DcDraw.h"
#include "widgets/ui/FigurineText.h"

#include <wx/dc.h>
#include <wx/settings.h>

namespace talvorn {

wxDEFINE_EVENT(EVT_MOVE_LINE_CHOSEN, wxCommandEvent);

CMoveLinesListBox::CMoveLinesListBox(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                     long style)
{
    // Created here, not by the base's constructor, so that the base's calls
    // reach this class's row functions. One selected row at a time, rows of
    // one height.
    wxVListBox::Create(parent, id, position, size, style & ~wxLB_MULTIPLE);
    // The formatter needs its letters and symbols before FillLines formats the first rows.
    m_formatter.LoadPieceLetters();
    m_formatter.LoadSymbols();
    Bind(wxEVT_LEFT_UP, &CMoveLinesListBox::OnLeftUp, this);
    Bind(wxEVT_KEY_DOWN, &CMoveLinesListBox::OnKeyDown, this);
    FillLines();
}

void CMoveLinesListBox::ShowLines(const CMoveLinesSource& lines)
{
    m_lines = lines;
    FillLines();
}

void CMoveLinesListBox::FillLines()
{
    m_rows = MoveLinesRowTexts(m_formatter, m_lines);
    SetItemCount(m_rows.size());
    // The count is set first because a selection must lie within it. New lines always move the
    // selection back to the first row; an empty list has none.
    SetSelection(m_rows.empty() ? wxNOT_FOUND : 0);
    Refresh();
}

wxCoord CMoveLinesListBox::OnMeasureItem(size_t) const { return GetCharHeight() + ScaleY(4); }

void CMoveLinesListBox::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t row) const
{
    const bool selected = IsSelected(row);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT) : GetBackgroundColour()));
    dc.DrawRectangle(rect);
}

void CMoveLinesListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t row) const
{
    DrawRow(dc, rect, row, IsSelected(row));
}

// Paints a complete row, background included, with the selection passed in, so it does not depend
// on OnDrawBackground having run. The font and text colours are put back at the end; the pen and
// brush stay changed.
void CMoveLinesListBox::DrawRow(wxDC& dc, const wxRect& rect, size_t row, bool selected) const
{
    const wxColour background = selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT) : GetBackgroundColour();
    const wxColour text = ReadableOn(
        selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT) : GetForegroundColour(), background);
    const wxColour oldText = dc.GetTextForeground();
    const wxColour oldBack = dc.GetTextBackground();
    const wxFont oldFont = dc.GetFont();
    dc.SetFont(GetFont());
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(rect);
    dc.SetTextForeground(text);
    dc.SetTextBackground(background);
    // Rows are formatted again, with their figurines.
    const std::wstring shown = FormatMoveLinesRow(m_formatter, m_lines, static_cast<int>(row));
    const int height = dc.GetCharHeight();
    // Centres the text line in the row: a row 20 high with text 16 high starts the text 2 below
    // the row's top.
    const int top = rect.y + (rect.height - height) / 2;
    CRect area{rect.x + ScaleX(1), top, rect.GetRight() + 1, top + height};
    DrawFigurineText(dc, shown, area, DT_SINGLELINE | DT_NOPREFIX, m_figurineFont);
    dc.SetFont(oldFont);
    dc.SetTextForeground(oldText);
    dc.SetTextBackground(oldBack);
}

void CMoveLinesListBox::PostChosen()
{
    if (GetParent() == nullptr) return;
    auto* chosen = new wxCommandEvent(EVT_MOVE_LINE_CHOSEN, GetId());
    chosen->SetEventObject(this);
    chosen->SetInt(GetId());
    chosen->SetExtraLong(kMoveLineChosenCode);
    // The queue takes ownership of the event, so it is not deleted here. The parent handles it
    // later, after the mouse or key handler has returned.
    wxQueueEvent(GetParent()->GetEventHandler(), chosen);
}

void CMoveLinesListBox::OnLeftUp(wxMouseEvent& event)
{
    event.Skip();
    // The list selects the row on the press; the release reports it.
    if (VirtualHitTest(event.GetPosition().y) != wxNOT_FOUND) PostChosen();
}

void CMoveLinesListBox::OnKeyDown(wxKeyEvent& event)
{
    // Return is reported without looking at the selection, so the receiver must allow for an empty
    // list. The key is consumed here; others go on to the base list.
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
        PostChosen();
        return;
    }
    event.Skip();
}

} // namespace talvorn

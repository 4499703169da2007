#include "views/ui/MoveLinesListBox.h"

#include "core/chess/MoveNode.h"
#include "core/chess/MoveTextFormatter.h"
#include "core/util/TextUtilities.h"
#include "platform/ScreenMetrics.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <algorithm>

namespace talvorn {

wxDEFINE_EVENT(EVT_MOVE_LINES_CHOSEN, wxCommandEvent);

namespace {

std::wstring RowText(const CMoveTextFormatter& formatter, const CMoveLine& line, int start, int moveNumber, int most)
{
    std::wstring text;
    const int count = std::min(most, line.GetSize() - start);
    if (count > 0) formatter.FormatAnnotatedSequence(moveNumber, &line[start], count, text);
    RemoveFigurineChars(text);
    return text;
}

} // namespace

CMoveLinesListBox::CMoveLinesListBox(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxVListBox(parent, id, position, size, wxBORDER_SIMPLE)
{
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        event.Skip();
        // After the list has selected the tapped row.
        CallAfter([this] { TellChosen(); });
    });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER)
            TellChosen();
        else
            event.Skip();
    });
}

void CMoveLinesListBox::FillLines()
{
    m_rows.clear();
    if (m_line != nullptr && m_startIndex >= 0 && m_startIndex < m_line->GetSize()) {
        CMoveTextFormatter formatter;
        m_rows.push_back(RowText(formatter, *m_line, m_startIndex, m_moveNumber, m_movesPerRow));
        const CMoveNode& next = (*m_line)[m_startIndex];
        for (int i = 0; i < next.GetVariationCount(); ++i)
            if (const CMoveLine* variation = next.GetVariation(i))
                m_rows.push_back(RowText(formatter, *variation, 0, m_moveNumber, m_movesPerRow));
    }
    SetItemCount(m_rows.size());
    if (!m_rows.empty()) SetSelection(0);
    Refresh();
}

void CMoveLinesListBox::TellChosen()
{
    if (GetSelection() == wxNOT_FOUND) return;
    wxCommandEvent event(EVT_MOVE_LINES_CHOSEN, GetId());
    event.SetEventObject(this);
    event.SetInt(kMoveLinesChosenCode);
    wxPostEvent(GetParent(), event);
}

void CMoveLinesListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    if (n >= m_rows.size()) return;
    const bool selected = IsSelected(n);
    dc.SetTextForeground(
        wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_LISTBOXTEXT));
    const wxSize extent = dc.GetTextExtent(wxString(m_rows[n]));
    dc.DrawText(wxString(m_rows[n]), rect.x + ScaleX(1), rect.y + (rect.height - extent.y) / 2);
}

wxCoord CMoveLinesListBox::OnMeasureItem(size_t) const
{
    return GetCharHeight() + ScaleY(4);
}

} // namespace talvorn

/*
 * Shows and edits a tournament time control as a stack of rows, each a window with its own check
 * box, edits and texts. The parent window holds the row model, which decides what each row shows,
 * and the row windows only display and read back that state. Every operation on the model follows
 * the same path: ReadRows() takes over what the user typed, the model works on it, and ShowRows()
 * puts a changed result back on screen. Placing is separate: FitControls() sizes a row's controls
 * once, and Flow() positions them for a given width.
 */
#include "dialogs/ui/TournClockStatic.h"
#include "widgets/ui/ReadableColour.h"

#include "dialogs/ComboItem.h"
#include "widgets/ui/SpinEdit.h"
#include "platform/ScreenMetrics.h"

#include <wx/dc.h>

#include <algorithm>
#include <limits>

namespace talvorn {

namespace {

// Scales the edges and takes the differences, since wxRect wants a width and height. Unscaled,
// (76, 0, 104, 20) gives x 76, width 28 and height 20.
wxRect Scaled(int left, int top, int right, int bottom)
{
    return wxRect(ScaleX(left), ScaleY(top), ScaleX(right) - ScaleX(left), ScaleY(bottom) - ScaleY(top));
}

} // namespace

CTimeControlStatic::CTimeControlStatic(CTournClockStatic& owner, int index, const wxRect& rect)
    : CDrawnWindow(&owner, wxID_ANY, rect.GetPosition(), rect.GetSize()), m_owner(owner), m_index(index)
{
    // Set before any control is made, as Flow() measures the row's label in this font.
    SetFont(owner.GetFont());
    const wxRect all = Scaled(24, 0, 72, 20);
    m_all = new wxCheckBox(this, kAllBox, wxString(ResourceTextOr(369, L"all")), all.GetPosition(), all.GetSize());
    const wxRect moves = Scaled(76, 0, 104, 20);
    m_moves = new CSpinEdit(this, kMovesEdit, wxString(), moves.GetPosition(), moves.GetSize());
    m_moves->SetRange(1, 100);
    const wxRect in = Scaled(128, 0, 144, 20);
    m_in = new wxStaticText(this, wxID_ANY, wxString(ResourceTextOr(370, L"in")), in.GetPosition(), in.GetSize(),
                            wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    const wxRect minutes = Scaled(148, 0, 176, 20);
    m_minutes = new CSpinEdit(this, kMinutesEdit, wxString(), minutes.GetPosition(), minutes.GetSize());
    m_minutes->SetRange(1, 180);
    const wxRect min = Scaled(204, 0, 224, 20);
    m_min = new wxStaticText(this, wxID_ANY, wxString(ResourceTextOr(371, L"min")), min.GetPosition(), min.GetSize(),
                             wxST_NO_AUTORESIZE);
    // The click goes to the owner, because the model that answers it covers all the rows.
    m_all->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_owner.OnAllClicked(m_index); });
    FitControls();
    // With no limit on the width the controls start out on one line; FlowRows() places them again
    // for the real width.
    Flow(std::numeric_limits<int>::max());
}

void CTimeControlStatic::FitControls()
{
    // The edits are wide enough for three digits and the entry's padding,
    // the texts as wide and high as they are drawn, all on the middle line
    // of the highest.
    const int digits = m_minutes->GetTextExtent("0000").x + ScaleX(8);
    for (wxWindow* child :
         {static_cast<wxWindow*>(m_all), static_cast<wxWindow*>(m_moves), static_cast<wxWindow*>(m_in),
          static_cast<wxWindow*>(m_minutes), static_cast<wxWindow*>(m_min)}) {
        wxSize size = child->GetBestSize();
        if (dynamic_cast<CSpinEdit*>(child) != nullptr)
            size = wxSize(digits, child->GetSize().y);
        else if (auto* text = dynamic_cast<wxStaticText*>(child))
            size = text->GetTextExtent(text->GetLabel()) + wxSize(ScaleX(2), 0);
        // Only the size changes here; Flow() sets the positions and needs both these sizes and
        // m_lineHeight.
        child->SetSize(size);
        m_lineHeight = std::max(m_lineHeight, size.y);
    }
}

// Suppose a gap of 4, a label of 10, an "all" box of 40, edits that take 56 with their spin
// buttons, "in" 12 and "min" 20. The moves start at 58, the first line ends at 58 + 56 + 4 + 12 =
// 130, and the minutes part is 80 wide. One line needs 130 + 4 + 80 = 214; in a width of 200 the
// minutes go to a second line at 58, and the row needs max(130, 138) = 138.
void CTimeControlStatic::Flow(int width)
{
    // The controls follow one another from the row's label (what follows an
    // edit lies right of its spin button); where "<minutes> min" does not
    // fit beside "<moves> in" it takes a second line under the moves.
    const int gap = ScaleX(4);
    const auto widthPastSpin = [gap](const CSpinEdit& edit) {
        const CSpinArrows* spin = edit.GetSpin();
        return edit.GetSize().x + gap + (spin != nullptr ? spin->GetSize().x : 0);
    };
    // Room is kept for a label of one digit and for the "all" box even when the box is hidden, so
    // the moves line up from row to row.
    const int movesLeft = GetTextExtent("9.").x + gap + m_all->GetSize().x + gap;
    const int firstLine = movesLeft + widthPastSpin(*m_moves) + gap + m_in->GetSize().x;
    const int minutesWidth = widthPastSpin(*m_minutes) + gap + m_min->GetSize().x;
    const bool oneLine = firstLine + gap + minutesWidth <= width;
    const auto place = [this](wxWindow& child, int x, int line) {
        const wxSize size = child.GetSize();
        child.SetSize(x, line * (m_lineHeight + ScaleY(2)) + (m_lineHeight - size.y) / 2, size.x, size.y);
        // The spin button does not move with its edit by itself and has to be placed after it.
        if (auto* edit = dynamic_cast<CSpinEdit*>(&child)) edit->PlaceSpin();
    };
    place(*m_all, movesLeft - gap - m_all->GetSize().x, 0);
    place(*m_moves, movesLeft, 0);
    place(*m_in, movesLeft + widthPastSpin(*m_moves) + gap, 0);
    const int minutesLeft = oneLine ? firstLine + gap : movesLeft;
    const int line = oneLine ? 0 : 1;
    place(*m_minutes, minutesLeft, line);
    place(*m_min, minutesLeft + widthPastSpin(*m_minutes) + gap, line);
    // One line needs just its own height; two lines of 24 with 2 between them need 50.
    m_needed = wxSize(std::max(firstLine, minutesLeft + minutesWidth), (line + 1) * m_lineHeight + line * ScaleY(2));
}

// The row's label ("1.") at its left edge, on the owner's background.
void CTimeControlStatic::Render(wxDC& dc, const wxSize&)
{
    dc.SetBackground(wxBrush(m_owner.GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(ReadableOn(GetForegroundColour(), m_owner.GetBackgroundColour()));
    const wxString label = wxString::Format("%d.", m_index + 1);
    dc.DrawText(label, 0, std::max(0, (m_lineHeight - dc.GetTextExtent(label).y) / 2));
}

// ChangeValue() sends no text event, so showing the model's state is not taken for typing. Hidden
// controls are filled as well, which lets ReadRow() return the same values later.
void CTimeControlStatic::ShowRow(const CTimeControlRow& row)
{
    m_all->SetValue(row.m_all);
    m_all->Show(row.m_allVisible);
    m_moves->Show(row.m_movesVisible);
    m_moves->ChangeValue(wxString(row.m_moves));
    m_minutes->ChangeValue(wxString(row.m_minutes));
    Show(row.m_visible);
}

// Takes over only what the user can edit; the visibility flags belong to the model and stay as
// they are.
void CTimeControlStatic::ReadRow(CTimeControlRow& row) const
{
    row.m_all = m_all->GetValue();
    row.m_moves = m_moves->GetValue().ToStdWstring();
    row.m_minutes = m_minutes->GetValue().ToStdWstring();
}

CTournClockStatic::CTournClockStatic(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                     int rows)
    : wxWindow(parent, id, position, size), m_rows(rows)
{
    if (parent != nullptr) SetFont(parent->GetFont());
    const wxSize client = GetClientSize();
    for (int i = 0; i < rows; ++i) {
        const CRect rect = CTournClockRows::RowRect(i, rows, client.x, client.y);
        // Each row is a child window of this one, so wx destroys it with its parent; the list only
        // points at it.
        m_rowWindows.push_back(
            new CTimeControlStatic(*this, i, wxRect(rect.left, rect.top, rect.Width(), rect.Height())));
    }
    // Shares the new area out among the row windows. The controls inside them are not placed again
    // here; that takes a call of FlowRows().
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        const wxSize area = GetClientSize();
        const int count = static_cast<int>(m_rowWindows.size());
        for (int i = 0; i < count; ++i) {
            const CRect rect = CTournClockRows::RowRect(i, count, area.x, area.y);
            m_rowWindows[static_cast<size_t>(i)]->SetSize(rect.left, rect.top, rect.Width(), rect.Height());
        }
    });
}

// Takes the widest and the tallest row as the measure for all, hidden rows included. Three rows
// with a tallest of 50 and gaps of 2 need 3 * 50 + 2 * 2 = 154.
wxSize CTournClockStatic::FlowRows(int width)
{
    wxSize row;
    for (CTimeControlStatic* window : m_rowWindows) {
        window->Flow(width);
        row.x = std::max(row.x, window->NeededSize().x);
        row.y = std::max(row.y, window->NeededSize().y);
    }
    // A gap between the rows as between a row's lines.
    const int count = static_cast<int>(m_rowWindows.size());
    return wxSize(row.x, count * row.y + std::max(0, count - 1) * ScaleY(2));
}

// Relies on the model having a row for each row window; both are made from the same count in the
// constructor.
void CTournClockStatic::ReadRows()
{
    for (size_t i = 0; i < m_rowWindows.size(); ++i)
        m_rowWindows[i]->ReadRow(m_rows.m_rows[i]);
}

void CTournClockStatic::ShowRows()
{
    for (size_t i = 0; i < m_rowWindows.size(); ++i)
        m_rowWindows[i]->ShowRow(m_rows.m_rows[i]);
}

void CTournClockStatic::SetTimeControl(const CTimeControl& timeControl)
{
    // Brings the model up to date with the screen before it is given the new time control.
    ReadRows();
    m_rows.SetTimeControl(timeControl);
    ShowRows();
}

// Not const, because the typed values are first read into the model, which then works out the time
// control.
CTimeControl CTournClockStatic::GetTimeControl()
{
    ReadRows();
    return m_rows.GetTimeControl();
}

void CTournClockStatic::OnAllClicked(int index)
{
    // By the time of the click event the box already has its new state, so reading the rows first
    // puts that state into the model, from where it is passed on as the click's value. Edits typed
    // in other rows are kept the same way.
    ReadRows();
    m_rows.OnAllClicked(index, m_rows.m_rows[static_cast<size_t>(index)].m_all);
    ShowRows();
}

} // namespace talvorn

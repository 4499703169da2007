#include "dialogs/ui/TournClockStatic.h"
#include "widgets/ui/ReadableColour.h"

#include "dialogs/ComboItem.h"
#include "widgets/ui/SpinEdit.h"
#include "platform/ScreenMetrics.h"

#include <wx/dc.h>

#include <algorithm>

namespace talvorn {

namespace {

wxRect Scaled(int left, int top, int right, int bottom)
{
    return wxRect(ScaleX(left), ScaleY(top), ScaleX(right) - ScaleX(left), ScaleY(bottom) - ScaleY(top));
}

} // namespace

CTimeControlStatic::CTimeControlStatic(CTournClockStatic& owner, int index, const wxRect& rect)
    : CDrawnWindow(&owner, wxID_ANY, rect.GetPosition(), rect.GetSize()), m_owner(owner), m_index(index)
{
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
    m_all->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_owner.OnAllClicked(m_index); });
    FlowPastSpinButtons();
}

void CTimeControlStatic::FlowPastSpinButtons()
{
    // The controls follow one another from the row's label at their own
    // widths (what follows an edit lies right of its spin button), the edits
    // wide enough for three digits and the entry's padding, all on the
    // middle line of the highest: on a narrow screen the row keeps to as
    // little width as its texts allow.
    const int digits = m_minutes->GetTextExtent("000").x + ScaleX(8);
    const std::initializer_list<wxWindow*> children = {m_all, m_moves, m_in, m_minutes, m_min};
    int height = 0;
    for (wxWindow* child : children) {
        const bool edit = dynamic_cast<CSpinEdit*>(child) != nullptr;
        const wxSize size = edit ? wxSize(digits, child->GetSize().y) : child->GetBestSize();
        child->SetSize(size);
        height = std::max(height, size.y);
    }
    int x = GetTextExtent("9.").x + ScaleX(4);
    for (wxWindow* child : children) {
        const wxSize size = child->GetSize();
        child->SetSize(x, (height - size.y) / 2, size.x, size.y);
        x += size.x + ScaleX(4);
        if (auto* edit = dynamic_cast<CSpinEdit*>(child); edit != nullptr && edit->GetSpin() != nullptr)
            x = std::max(x, edit->GetSpin()->GetRect().GetRight() + 1 + ScaleX(4));
    }
    m_needed = wxSize(x - ScaleX(4), height);
}

// The row's label ("1.") at its left edge, on the owner's background.
void CTimeControlStatic::Render(wxDC& dc, const wxSize&)
{
    dc.SetBackground(wxBrush(m_owner.GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(ReadableOn(GetForegroundColour(), m_owner.GetBackgroundColour()));
    const wxString label = wxString::Format("%d.", m_index + 1);
    dc.DrawText(label, 0, std::max(0, (m_needed.y - dc.GetTextExtent(label).y) / 2));
}

void CTimeControlStatic::ShowRow(const CTimeControlRow& row)
{
    m_all->SetValue(row.m_all);
    m_all->Show(row.m_allVisible);
    m_moves->Show(row.m_movesVisible);
    m_moves->ChangeValue(wxString(row.m_moves));
    m_minutes->ChangeValue(wxString(row.m_minutes));
    Show(row.m_visible);
}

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
        m_rowWindows.push_back(
            new CTimeControlStatic(*this, i, wxRect(rect.left, rect.top, rect.Width(), rect.Height())));
    }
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

wxSize CTournClockStatic::NeededSize() const
{
    wxSize row;
    for (const CTimeControlStatic* window : m_rowWindows) {
        row.x = std::max(row.x, window->NeededSize().x);
        row.y = std::max(row.y, window->NeededSize().y);
    }
    return wxSize(row.x, row.y * static_cast<int>(m_rowWindows.size()));
}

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
    ReadRows();
    m_rows.SetTimeControl(timeControl);
    ShowRows();
}

CTimeControl CTournClockStatic::GetTimeControl()
{
    ReadRows();
    return m_rows.GetTimeControl();
}

void CTournClockStatic::OnAllClicked(int index)
{
    ReadRows();
    m_rows.OnAllClicked(index, m_rows.m_rows[static_cast<size_t>(index)].m_all);
    ShowRows();
}

} // namespace talvorn

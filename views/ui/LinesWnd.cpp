#include "views/ui/LinesWnd.h"

#include <algorithm>

namespace talvorn {

CLinesWnd::CLinesWnd(wxWindow* parent, CLinesModel& model, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxWindow(parent, id, position, size, wxBORDER_NONE), m_model(model)
{
    const wxSize client = GetClientSize();
    m_text = new CStaticEx(this, wxString(), 0, wxPoint(0, 0), client, wxBORDER_SIMPLE);
    m_text->Hide();
    // No selection: the rows are output only.
    m_list = new CListBoxEx(this, kLinesListId, wxPoint(0, 0), client, wxLB_SINGLE | wxLB_HSCROLL | wxBORDER_SIMPLE);
    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { m_list->SetSelection(wxNOT_FOUND); });
    Bind(wxEVT_SIZE, &CLinesWnd::OnSize, this);
    UpdateLayout();
}

CLinesWnd::~CLinesWnd() = default;

int CLinesWnd::GetWidthInChars() const { return GetClientSize().x / std::max(1, GetCharWidth()); }

void CLinesWnd::UpdateLayout()
{
    const bool list = m_model.IsListVisible();
    m_list->Show(list);
    m_text->Show(!list);
}

void CLinesWnd::Sync()
{
    UpdateLayout();
    if (m_text->GetLabel() != wxString(m_model.GetText())) m_text->SetLabel(m_model.GetText());
    const std::vector<std::wstring>& rows = m_model.GetRows();
    m_list->Freeze();
    // Rows grow at the end or change in place: the common start stays.
    const unsigned count = m_list->GetCount();
    unsigned same = 0;
    while (same < count && same < rows.size() && m_list->GetString(same) == wxString(rows[same]))
        ++same;
    if (same == 0) {
        m_list->Clear();
    } else {
        for (unsigned i = count; i > same; --i)
            m_list->Delete(i - 1);
    }
    for (size_t i = same; i < rows.size(); ++i)
        m_list->Append(wxString(rows[i]));
    if (!rows.empty() && m_model.GetTopRow() > 0)
        m_list->SetFirstItem(std::min(m_model.GetTopRow(), static_cast<int>(rows.size()) - 1));
    m_list->Thaw();
}

void CLinesWnd::OnSize(wxSizeEvent& event)
{
    event.Skip();
    const wxSize client = GetClientSize();
    m_text->SetSize(client);
    m_list->SetSize(client);
    if (m_onWidthChanged) m_onWidthChanged(GetWidthInChars());
}

} // namespace talvorn

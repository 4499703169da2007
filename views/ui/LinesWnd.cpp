/*
 * Keeps a text block and a list over the same client area and shows whichever the model asks for.
 * Sync brings the layout, text and rows over from the model, with ShowRows wrapping the rows by
 * pixel width. A size change resizes both children, reports the width in characters and wraps the
 * rows again.
 */
#include "views/ui/LinesWnd.h"

#include "views/EngineLineWrap.h"
#include "platform/ui/CmdRoutingWx.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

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
    // Clears a clicked row at once. SetSelection called from code sends no event, so the handler
    // does not call itself.
    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { m_list->SetSelection(wxNOT_FOUND); });
    // Enabled: its clicks open the engine menu and its rows scroll.
    KeepOutOfCommandUI(*m_list);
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
    ShowRows();
}

void CLinesWnd::ShowRows()
{
    // The room a row's text has: the list less its scroll bar and the
    // margins of its rows.
    wxClientDC dc(m_list);
    // The DC needs the list's own font, or the measured widths would not match the rows as drawn.
    dc.SetFont(m_list->GetFont());
    const int width =
        m_list->GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_list) - 2 * dc.GetCharWidth();
    const CWrappedLines wrapped = WrapEngineLines(m_model.GetRows(), width, [&dc](std::wstring_view text) {
        return dc.GetTextExtent(wxString(text.data(), text.size())).x;
    });
    const std::vector<std::wstring>& rows = wrapped.m_rows;
    // Every path from here must reach Thaw, or the list stops repainting.
    m_list->Freeze();
    // Rows grow at the end or change in place: the common start stays.
    const unsigned count = m_list->GetCount();
    unsigned same = 0;
    // With A, B, C in the list and A, B, D, E wanted, same ends at 2: C is deleted, then D and E
    // are appended.
    while (same < count && same < rows.size() && m_list->GetString(same) == wxString(rows[same]))
        ++same;
    if (same == 0) {
        m_list->Clear();
    } else {
        // Deleting from the end keeps the indexes of the rows still to go valid.
        for (unsigned i = count; i > same; --i)
            m_list->Delete(i - 1);
    }
    for (size_t i = same; i < rows.size(); ++i)
        m_list->Append(wxString(rows[i]));
    const int top = m_model.GetTopRow();
    // The top row counts the model's rows, so m_firstRow translates it: if row 0 wraps into three,
    // row 1 starts at item 3.
    if (!rows.empty() && top > 0 && top < static_cast<int>(wrapped.m_firstRow.size()))
        m_list->SetFirstItem(wrapped.m_firstRow[static_cast<size_t>(top)]);
    m_list->Thaw();
}

void CLinesWnd::OnSize(wxSizeEvent& event)
{
    event.Skip();
    const wxSize client = GetClientSize();
    m_text->SetSize(client);
    m_list->SetSize(client);
    // Reported before ShowRows, so that changes the callback makes to the model are already in the
    // rows wrapped below.
    if (m_onWidthChanged) m_onWidthChanged(GetWidthInChars());
    ShowRows();
}

} // namespace talvorn

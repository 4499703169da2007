#include "views/ui/MedalsPage.h"

#include "widgets/ui/DerivedFont.h"
#include "core/util/StringTable.h"
#include "platform/ScreenMetrics.h"
#include "views/Medals.h"
#include "views/ui/MedalStrip.h"

#include <wx/dcbuffer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace talvorn {

namespace {

std::wstring MedalsTitle()
{
    const std::wstring& text = LoadResourceString(480);
    return text.empty() ? std::wstring(L"Medals") : text;
}

} // namespace

CMedalCheckList::CMedalCheckList(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxListCtrl(parent, id, position, size, wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL)
{
    EnableCheckBoxes(true);
    InsertColumn(0, MedalsTitle());
    m_filling = true;
    for (int bit = 0; bit < kMedalCount; ++bit)
        InsertItem(bit, GetMedalName(1u << bit));
    m_filling = false;
    SetColumnWidth(0, GetClientSize().x);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        SetColumnWidth(0, GetClientSize().x);
    });
    Bind(wxEVT_LIST_ITEM_CHECKED, [this](wxListEvent& event) { OnItemChecked(event, true); });
    Bind(wxEVT_LIST_ITEM_UNCHECKED, [this](wxListEvent& event) { OnItemChecked(event, false); });
}

void CMedalCheckList::SetMedals(uint32_t medals)
{
    m_medals = medals & 0xFFFFu;
    m_filling = true;
    for (int bit = 0; bit < kMedalCount; ++bit)
        CheckItem(bit, (m_medals >> bit & 1u) != 0);
    m_filling = false;
}

void CMedalCheckList::OnItemChecked(wxListEvent& event, bool checked)
{
    const long row = event.GetIndex();
    if (m_filling || row < 0 || row >= kMedalCount) return;
    const uint32_t bit = 1u << row;
    m_medals = checked ? (m_medals | bit) : (m_medals & ~bit);
    if (wxWindow* parent = GetParent()) {
        wxCommandEvent command(wxEVT_BUTTON, kMedalsChangedCommand);
        command.SetEventObject(this);
        parent->GetEventHandler()->ProcessEvent(command);
    }
}

CMedalWnd::CMedalWnd(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxWindow(parent, id, position, size, wxFULL_REPAINT_ON_RESIZE)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
        dc.Clear();
        DrawMedalStrip(dc, m_medals, GetClientRect(), true);
    });
}

void CMedalWnd::SetMedals(uint32_t medals)
{
    m_medals = medals;
    Refresh(false);
}

CMedalsPage::CMedalsPage(wxWindow* parent, wxWindowID id) : wxPanel(parent, id)
{
    auto* title = new wxStaticText(this, 1120, L"Search Criteria");
    m_preview = new CMedalWnd(this, 389, wxDefaultPosition, wxSize(ScaleX(80), ScaleY(18)));
    m_list = new CMedalCheckList(this, 390, wxDefaultPosition, wxSize(ScaleX(240), ScaleY(100)));
    wxFont larger;
    if (CreateDerivedFont(larger, this, FontMakeLarger)) m_list->SetFont(larger);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(title, 0, wxEXPAND | wxALL, ScaleX(2));
    sizer->Add(m_preview, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, ScaleX(2));
    sizer->Add(m_list, 1, wxEXPAND);
    SetSizer(sizer);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { m_preview->SetMedals(m_list->GetMedals()); }, kMedalsChangedCommand);
}

void CMedalsPage::SetMedals(uint32_t medals)
{
    m_list->SetMedals(medals);
    m_preview->SetMedals(m_list->GetMedals());
}

} // namespace talvorn

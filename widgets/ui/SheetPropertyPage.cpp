#include "widgets/ui/SheetPropertyPage.h"

#include "widgets/ui/HelpTopicEvent.h"
#include "widgets/ui/LayoutHelpers.h"
#include "widgets/ui/PropertySheetEx.h"
#include "platform/ui/CommandIds.h"

#include "platform/ScreenMetrics.h"

#include <wx/bookctrl.h>

#include <algorithm>
#include <vector>

namespace talvorn {

CSheetPropertyPage::CSheetPropertyPage(CPropertySheetEx& sheet, uint32_t templateId, const wchar_t* helpTopic,
                                       const CResourceChain& chain)
    : wxPanel(sheet.GetBookCtrl()), m_chain(chain), m_sheet(sheet), m_templateId(templateId),
      m_helpTopic(helpTopic != nullptr ? helpTopic : L"")
{
    SetSheetTarget(&sheet);
    OnCommand(2, [this](unsigned) { OnCancel(); });
    Bind(wxEVT_TOOL, &CSheetPropertyPage::OnToolCommand, this);
    Bind(wxEVT_MENU, &CSheetPropertyPage::OnToolCommand, this);
    // Help from a page the sheet no longer shows (the focus can stay in it
    // after a tab was chosen) goes on to the sheet, which asks the shown page.
    Bind(wxEVT_HELP, [this](wxHelpEvent& event) {
        if (m_sheet.GetActivePage() != this && m_sheet.GetActivePage() != nullptr)
            event.Skip();
        else
            OnHelp();
    });
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        if (m_made) OnIdleUpdate();
        event.Skip();
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        LayOut();
    });
    LayOutWhenShown(*this, [this] { LayOut(); });
}

wxSize CSheetPropertyPage::TemplateSize() const
{
    const auto dialogTemplate = LoadDialogTemplate(m_chain, m_templateId);
    if (!dialogTemplate) return wxDefaultSize;
    return FittedTemplateSize(*dialogTemplate, *this, ClientLimit());
}

wxSize CSheetPropertyPage::ClientLimit() const
{
    // The width the sheet measured, or until then an estimate of its borders.
    // A page is as tall as its template: the sheet's OK row stays reachable
    // as the sheet keeps inside the work area.
    if (m_sheet.PageLimit() != wxDefaultSize) return m_sheet.PageLimit();
    return wxSize(DialogClientLimit(m_sheet, wxSize(ScaleX(8), 0)).x, wxDefaultCoord);
}

bool CSheetPropertyPage::CreateControls()
{
    if (m_made) return true;
    const auto dialogTemplate = LoadDialogTemplate(m_chain, m_templateId);
    if (!dialogTemplate) return false;
    m_made = true;
    CControlBindings bindings;
    BindControls(bindings);
    CreateDialogControls(*this, *dialogTemplate, bindings, ClientLimit());
    const bool initialised = OnInitDialog();
    FitRowsBelowToolBar();
    return initialised;
}

void CSheetPropertyPage::FitRowsBelowToolBar()
{
    const wxWindow* toolbar = GetToolBar();
    const int top = toolbar != nullptr && toolbar->IsShown() ? toolbar->GetSize().y : 0;
    std::vector<wxWindow*> rows;
    int bottom = 0;
    for (wxWindow* child : GetChildren()) {
        if (child == toolbar || child->IsTopLevel() || !child->IsShown()) continue;
        rows.push_back(child);
        bottom = std::max(bottom, child->GetRect().GetBottom() + 1);
    }
    const int margin = ScaleY(4);
    const int room = m_sheet.PageRoom();
    const int wanted = bottom + margin;
    if (wanted > GetMinSize().y) {
        SetMinSize(wxSize(GetMinSize().x, room > 0 ? std::min(wanted, room) : wanted));
        m_sheet.FitGrownPage();
    }
    if (room <= 0 || wanted <= room) return;
    // The gaps between the rows shrink by one factor, so that the lowest
    // control ends a margin above the room's bottom.
    double factor = 1.0;
    for (const wxWindow* row : rows) {
        const wxRect rect = row->GetRect();
        if (rect.y <= top || rect.GetBottom() + 1 + margin <= room) continue;
        factor = std::min(factor, std::max(0.0, double(room - margin - rect.height - top) / (rect.y - top)));
    }
    for (wxWindow* row : rows) {
        const wxPoint at = row->GetPosition();
        if (at.y > top) row->Move(at.x, top + static_cast<int>((at.y - top) * factor));
    }
}

void CSheetPropertyPage::BindControls(CControlBindings& bindings) { m_parts.BindHeader(bindings); }

bool CSheetPropertyPage::OnInitDialog()
{
    OnIdleUpdate();
    m_parts.EnsureLargeFont();
    return true;
}

bool CSheetPropertyPage::DoDataExchange(bool) { return true; }

CImageToolBar& CSheetPropertyPage::CreateToolBar(uint32_t toolbarId, uint32_t imageId)
{
    CImageToolBar& toolbar = m_parts.CreateToolBar(toolbarId, imageId, m_chain);
    UpdateToolBarCmdUI();
    // Pages make their toolbars while the sheet sets them up: only the active
    // page's toolbar shows.
    if (CSheetPropertyPage* active = m_sheet.GetActivePage(); active != this) toolbar.Hide();
    return toolbar;
}

void CSheetPropertyPage::UpdateToolBarCmdUI() { m_parts.UpdateToolBar(*this); }

void CSheetPropertyPage::OnIdleUpdate() { UpdateToolBarCmdUI(); }

bool CSheetPropertyPage::OnSetActive()
{
    if (!CreateControls()) return false;
    m_parts.ShowToolBar(true);
    if (!m_firstActivated) {
        m_firstActivated = true;
        CallAfter([this] { OnFirstActivate(); });
    }
    return DoDataExchange(false);
}

bool CSheetPropertyPage::OnKillActive()
{
    if (!m_made) return true;
    m_parts.ShowToolBar(false);
    return DoDataExchange(true);
}

void CSheetPropertyPage::OnCancel() { m_sheet.EndWithCancel(); }

void CSheetPropertyPage::OnHelp()
{
    if (!m_helpTopic.empty()) RequestHelpTopic(*this, m_helpTopic.c_str());
}

void CSheetPropertyPage::OnToolCommand(wxCommandEvent& event)
{
    const bool handled = OnCmdMsg(CommandFromWxId(event.GetId()), CN_COMMAND, nullptr);
    OnIdleUpdate();
    // Handled or not, the sheet was asked already.
    if (!handled) event.Skip();
}

} // namespace talvorn

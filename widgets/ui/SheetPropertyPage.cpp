#include "widgets/ui/SheetPropertyPage.h"

#include "widgets/ui/HelpTopicEvent.h"
#include "widgets/ui/LayoutHelpers.h"
#include "widgets/ui/PropertySheetEx.h"
#include "platform/ui/CommandIds.h"

#include "platform/ScreenMetrics.h"

#include <wx/bookctrl.h>

#include <algorithm>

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
        ArrangeControls();
    });
    LayOutWhenShown(*this, [this] { ArrangeControls(); });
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
    wxWindow& area = ControlArea();
    CreateDialogControls(area, *dialogTemplate, bindings, ClientLimit());
    m_templateHeight = area.GetClientSize().y;
    // The page's own font is the controls' (derived fonts start from it).
    SetFont(area.GetFont());
    const bool initialised = OnInitDialog();
    GrowForToolBar();
    ArrangeControls();
    return initialised;
}

void CSheetPropertyPage::ArrangeControls()
{
    m_parts.Arrange(0, [this] { LayOut(); });
}

void CSheetPropertyPage::GrowForToolBar()
{
    const int wanted = m_templateHeight + m_parts.ToolBarHeight();
    if (wanted <= GetMinSize().y) return;
    const int room = m_sheet.PageRoom();
    SetMinSize(wxSize(GetMinSize().x, room > 0 ? std::min(wanted, room) : wanted));
    m_sheet.FitGrownPage();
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

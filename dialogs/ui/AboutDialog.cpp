/*
 * Shows the program icon, the version text and an information box in a dialog built from a
 * template. BindControls decides which classes stand in for the icon and the text box, and
 * OnInitDialog then fills the controls and lays them out. Each control is looked up by id and
 * skipped when it is absent.
 */
#include "dialogs/ui/AboutDialog.h"

#include "dialogs/ui/DataDialogControls.h"
#include "widgets/ui/IconStatic.h"
#include "widgets/ui/LayoutHelpers.h"
#include "platform/ScreenMetrics.h"

#include <wx/stattext.h>

namespace talvorn {

namespace {

enum : int {
    kIcon = 289,
    kVersion = 290,
    kInfo = 292,
};

} // namespace

CAboutDialog::CAboutDialog(wxWindow* parent, const CAboutInfo& info, const CResourceChain& chain)
    : CHeaderDialog(parent, kTemplateId, L"ABOUT_DIALOG", chain), m_info(info)
{ }

void CAboutDialog::BindControls(CControlBindings& bindings)
{
    CHeaderDialog::BindControls(bindings);
    bindings.Bind(kIcon, [](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
        return new CIconStatic(&parent, item.m_id, rect.GetPosition(), rect.GetSize());
    });
    BindEditCtx(bindings, kInfo);
}

bool CAboutDialog::OnInitDialog()
{
    CHeaderDialog::OnInitDialog();
    CreateToolBar(221, 0);
    if (wxWindow* info = FindWindow(kInfo)) SetLargeFont(*info);
    SnapChildWindowsToGrid(ControlArea());
    FillTexts();
    if (auto* icon = FindControl<CIconStatic>(*this, kIcon)) icon->SetIconResource(kProgramIconId, m_chain);
    LayOut();
    return true;
}

void CAboutDialog::FillTexts()
{
    SetTextOf(*this, kInfo, BuildAboutInfoText(m_info));
    // Without a usable version resource the label keeps the text it already has.
    if (const auto version = BuildAboutVersionText(m_chain.Find(RT_VERSION, 1)))
        if (auto* label = FindControl<wxStaticText>(*this, kVersion)) label->SetLabel(wxString(*version));
}

void CAboutDialog::LayOut()
{
    // Stretching needs real positions, so nothing moves until the dialog is laid out on screen.
    if (!IsLaidOutOnScreen(*this)) return;
    if (CDialogHeader* header = GetHeader()) StretchToParentRight(*header, 0);
    if (wxWindow* version = FindWindow(kVersion)) StretchToParentRight(*version, ScaleX(8));
    if (wxWindow* info = FindWindow(kInfo)) {
        StretchToParentRightBottom(*info, ScaleX(8), ScaleY(8));
        // Comes after the stretch, which could leave the box too low to read in a small dialog.
        KeepAtLeastHigh(*info, ScaleY(64));
    }
}

} // namespace talvorn

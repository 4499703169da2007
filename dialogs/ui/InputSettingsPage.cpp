/*
 * Carries the input options between the page's controls and the working settings store of the page
 * context. DoDataExchange runs both ways through a local CInputSettings: loading fills the two
 * combo boxes once, then sets the controls from the store, and saving reads the controls back into
 * the store. The combos hold their values as item data, so the item vectors are kept to find the
 * row that belongs to a stored value.
 */
#include "dialogs/ui/InputSettingsPage.h"

#include "dialogs/ui/SettingsPageHelpers.h"
#include "widgets/ui/PropertySheetEx.h"
#include "widgets/ui/ComboHelpers.h"
#include "widgets/ui/LayoutHelpers.h"

namespace talvorn {

namespace {

enum : int {
    kSingleClickBox = 1157,
    kLegalMovesBox = 1158,
    kThreatsBox = 1164,
    kKeepAliveBox = 1187,
    kNewMoveCombo = 1150,
    kNavigationCombo = 1188
};

} // namespace

CInputSettingsPage::CInputSettingsPage(CPropertySheetEx& sheet, CSettingsPageContext& context)
    : CSheetPropertyPage(sheet, kTemplateId, L"INPUT_SETTINGS_PAGE", context.m_chain), m_context(context)
{ }

bool CInputSettingsPage::OnInitDialog()
{
    CSheetPropertyPage::OnInitDialog();
    for (int id : {kNewMoveCombo, kNavigationCombo})
        if (auto* combo = FindControl<wxComboBox>(*this, id)) SetLargeFont(*combo);
    SnapChildWindowsToGrid(ControlArea());
    CreateToolBar(221, 0);
    LayOut();
    return true;
}

bool CInputSettingsPage::DoDataExchange(bool save)
{
    auto* newMove = FindControl<wxComboBox>(*this, kNewMoveCombo);
    auto* navigation = FindControl<wxComboBox>(*this, kNavigationCombo);
    // A missing combo ends the exchange before anything is read or written, so a save cannot
    // overwrite the stored values with defaults. It still counts as success.
    if (newMove == nullptr || navigation == nullptr) return true;
    CInputSettings settings;
    if (save) {
        settings.m_singleClick = IsChecked(*this, kSingleClickBox);
        settings.m_legalMoves = IsChecked(*this, kLegalMovesBox);
        settings.m_threatenedSquares = IsChecked(*this, kThreatsBox);
        settings.m_keepAlive = IsChecked(*this, kKeepAliveBox);
        settings.m_newMove = static_cast<int>(GetComboSelectedData(*newMove));
        settings.m_navigation = static_cast<int>(GetComboSelectedData(*navigation));
        // Saving goes to the context's working store, the same one the load below reads, so a page
        // loaded again shows what was saved here.
        settings.Save(m_context.m_working);
        return true;
    }
    // The lists are built at the first load; later loads select among the same items.
    if (!m_listsFilled) {
        m_listsFilled = true;
        m_newMoveItems = NewMoveItems();
        m_navigationItems = NavigationItems();
        FillCombo(*newMove, m_newMoveItems);
        FillCombo(*navigation, m_navigationItems);
    }
    settings.Load(m_context.m_working);
    SetChecked(*this, kSingleClickBox, settings.m_singleClick);
    SetChecked(*this, kLegalMovesBox, settings.m_legalMoves);
    SetChecked(*this, kThreatsBox, settings.m_threatenedSquares);
    SetChecked(*this, kKeepAliveBox, settings.m_keepAlive);
    SelectComboData(*newMove, m_newMoveItems, settings.m_newMove);
    SelectComboData(*navigation, m_navigationItems, settings.m_navigation);
    return true;
}

void CInputSettingsPage::LayOut()
{
    if (CDialogHeader* header = GetHeader()) StretchToParentRight(*header, 0);
    for (int id : {kNewMoveCombo, kNavigationCombo})
        if (auto* combo = FindControl<wxComboBox>(*this, id)) StretchToParentRightWithMargin(*combo);
}

} // namespace talvorn

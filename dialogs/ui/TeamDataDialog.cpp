/*
 * Edits one team record through a form made from a dialog template. The constructor copies the
 * team, OnInitDialog() prepares the controls and loads them from that copy, and a saving
 * DoDataExchange() writes them back to it, which is what Ask() returns after OK. The caller's
 * record is not changed.
 */
#include "dialogs/ui/TeamDataDialog.h"

#include "dialogs/ui/DataDialogControls.h"
#include "widgets/ui/LayoutHelpers.h"

namespace talvorn {

namespace {

enum : int {
    kName = 742,
    kNumber = 744,
    kYear = 746,
    kSeason = 747,
    kNation = 749,
};

} // namespace

CTeamDataDialog::CTeamDataDialog(wxWindow* parent, const CGameTeamInfo& team, const CResourceChain& chain)
    : CHeaderDialog(parent, kTemplateId, L"ADD_GAME_DATA_PAGE", chain), m_team(team)
{ }

void CTeamDataDialog::BindControls(CControlBindings& bindings)
{
    CHeaderDialog::BindControls(bindings);
    BindEditCtx(bindings, kName);
    BindEditCtx(bindings, kYear, 0, true);
    BindSpinEdit(bindings, kNumber, 0, kMaxTeamNumber);
}

bool CTeamDataDialog::OnInitDialog()
{
    CHeaderDialog::OnInitDialog();
    for (int id : {kName, kYear, kNumber, kNation})
        if (wxWindow* control = FindWindow(id)) SetLargeFont(*control);
    SnapChildWindowsToGrid(ControlArea());
    CreateToolBar(221, 0);
    LayOut();
    DoDataExchange(false);
    return true;
}

bool CTeamDataDialog::DoDataExchange(bool save)
{
    auto* nation = FindControl<wxComboBox>(*this, kNation);
    if (save) {
        // Starts from a fresh set of values; without a Nation control, the nation keeps the
        // default of that set.
        CTeamDataValues values;
        values.m_name = TextOf(*this, kName);
        values.m_number = TextOf(*this, kNumber);
        values.m_year = TextOf(*this, kYear);
        values.m_season = CheckOf(*this, kSeason);
        if (nation != nullptr) values.m_nation = SelectedListData(*nation, m_nationItems);
        StoreTeamDataValues(values, m_team);
        return true;
    }
    // The list is filled on the first load only, so a later load does not add the nations twice.
    // It must be filled before the selection below, and m_nationItems must stay in step with it,
    // as both directions use it to match the list with nation data.
    if (!m_listFilled) {
        m_listFilled = true;
        m_nationItems = NationItems();
        if (nation != nullptr) FillList(*nation, m_nationItems);
    }
    const CTeamDataValues values = LoadTeamDataValues(m_team);
    SetTextOf(*this, kName, values.m_name);
    SetTextOf(*this, kNumber, values.m_number);
    SetTextOf(*this, kYear, values.m_year);
    SetCheckOf(*this, kSeason, values.m_season);
    if (nation != nullptr) SelectListData(*nation, m_nationItems, values.m_nation);
    return true;
}

void CTeamDataDialog::LayOut()
{
    // Does nothing until the dialog is laid out on screen.
    if (!IsLaidOutOnScreen(*this)) return;
    if (CDialogHeader* header = GetHeader()) StretchToParentRight(*header, 0);
    for (int id : {kName, kNation})
        if (wxWindow* control = FindWindow(id)) StretchToParentRightWithMargin(*control);
}

} // namespace talvorn

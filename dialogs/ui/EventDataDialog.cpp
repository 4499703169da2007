/*
 * Carries a tournament record between its CEventDataValues form and the controls of a template.
 * DoDataExchange is the one route: with false it fills the two lists once and shows m_event, with
 * true it gathers the controls' texts and list data and stores them back into m_event.
 * OnInitDialog prepares fonts, grid, toolbar and layout before the first load. Controls are looked
 * up by id, and the lookups allow for a missing one.
 */
#include "dialogs/ui/EventDataDialog.h"

#include "dialogs/ui/DataDialogControls.h"
#include "widgets/ui/LayoutHelpers.h"

namespace talvorn {

namespace {

// Control ids of the template; they must agree with it, because a control that isn't found is
// passed over without a message.
enum : int {
    kTitle = 1011,
    kPlace = 1012,
    kDate = 1007,
    kRounds = 707,
    kType = 703,
    kTime = 705,
    kCategory = 709,
    kComplete = 710,
};

} // namespace

CEventDataDialog::CEventDataDialog(wxWindow* parent, const CGameEventInfo& event, const CResourceChain& chain)
    : CHeaderDialog(parent, kTemplateId, L"EVENT_DIALOG", chain), m_event(event)
{ }

void CEventDataDialog::BindControls(CControlBindings& bindings)
{
    CHeaderDialog::BindControls(bindings);
    for (uint16_t id : {kTitle, kPlace, kDate})
        BindEditCtx(bindings, id);
    BindSpinEdit(bindings, kRounds, 0, kMaxEventRounds);
    BindSpinEdit(bindings, kCategory, 0, kMaxEventCategory);
}

bool CEventDataDialog::OnInitDialog()
{
    CHeaderDialog::OnInitDialog();
    for (int id : {kTitle, kPlace, kType, kTime, kRounds, kCategory, kDate})
        if (wxWindow* control = FindWindow(id)) SetLargeFont(*control);
    SnapChildWindowsToGrid(ControlArea());
    CreateToolBar(221, 0);
    LayOut();
    // The first load is started here by hand; it fills the lists and then shows the record.
    DoDataExchange(false);
    return true;
}

bool CEventDataDialog::DoDataExchange(bool save)
{
    auto* type = FindControl<wxComboBox>(*this, kType);
    auto* time = FindControl<wxComboBox>(*this, kTime);
    if (save) {
        CEventDataValues values;
        values.m_name = TextOf(*this, kTitle);
        values.m_site = TextOf(*this, kPlace);
        values.m_date = TextOf(*this, kDate);
        values.m_rounds = TextOf(*this, kRounds);
        values.m_category = TextOf(*this, kCategory);
        values.m_complete = CheckOf(*this, kComplete);
        // A missing combo leaves the field at its initial value; a list with nothing selected
        // gives no data.
        if (type != nullptr) values.m_type = SelectedListData(*type, m_typeItems);
        if (time != nullptr) values.m_time = SelectedListData(*time, m_timeItems);
        StoreEventDataValues(values, m_event);
        return true;
    }
    // Filled before the selection below, which finds an item by its data in m_typeItems and
    // m_timeItems. Saving reads the same vectors, so they must stay in step with what the lists
    // show.
    if (!m_listsFilled) {
        m_listsFilled = true;
        m_typeItems = EventTypeItems();
        m_timeItems = EventTimeItems();
        if (type != nullptr) FillList(*type, m_typeItems);
        if (time != nullptr) FillList(*time, m_timeItems);
    }
    const CEventDataValues values = LoadEventDataValues(m_event);
    SetTextOf(*this, kTitle, values.m_name);
    SetTextOf(*this, kPlace, values.m_site);
    SetTextOf(*this, kDate, values.m_date);
    SetTextOf(*this, kRounds, values.m_rounds);
    SetTextOf(*this, kCategory, values.m_category);
    SetCheckOf(*this, kComplete, values.m_complete);
    if (type != nullptr) SelectListData(*type, m_typeItems, values.m_type);
    if (time != nullptr) SelectListData(*time, m_timeItems, values.m_time);
    return true;
}

void CEventDataDialog::LayOut()
{
    if (!IsLaidOutOnScreen(*this)) return;
    if (CDialogHeader* header = GetHeader()) StretchToParentRight(*header, 0);
    for (int id : {kTitle, kPlace, kType, kTime})
        if (wxWindow* control = FindWindow(id)) StretchToParentRightWithMargin(*control);
}

} // namespace talvorn

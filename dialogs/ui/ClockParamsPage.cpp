/*
 * Lets the user choose a playing level: a type, one of that type's ready-made defaults, and the
 * values in its edits. m_mode is the mode the page shows. On loading, its type selects the type
 * combo entry, fills the defaults, shows that type's row and fills its controls. Choosing a type
 * or a default replaces m_mode first and then refills the controls from it. Typed text stays in
 * the controls until DoDataExchange saves, when SaveLevel judges it and a refusal keeps the page
 * open.
 */
#include "dialogs/ui/ClockParamsPage.h"

#include "dialogs/ui/SettingsPageHelpers.h"
#include "widgets/ui/PropertySheetEx.h"
#include "dialogs/ui/TournClockStatic.h"
#include "widgets/ui/ComboHelpers.h"
#include "widgets/ui/LayoutHelpers.h"
#include "widgets/ui/SpinEdit.h"

#include "platform/ScreenMetrics.h"

#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cwchar>
#include <iterator>

namespace talvorn {

namespace {

// FindWindow reaches the controls by these ids. The four edits and kTournament are also the keys
// under which BindControls registers their classes, so an id changed here must change in the
// dialog template too.
enum : int {
    kTypeCombo = 1130,
    kDefaultsCombo = 1131,
    kBlitzTimeLabel = 1094,
    kIncrementLabel = 1095,
    kMinutesEdit = 1098,
    kIncrementEdit = 1099,
    kSecondsEdit = 1100,
    kDepthEdit = 1101,
    kTournament = 1146,
    kMoveTimeLabel = 1148,
    kDepthLabel = 1149
};
// "Time controls" without any period cannot be played.
constexpr unsigned kStringNoPeriod = 1193;
// A value edit's text that is no number within its range.
constexpr unsigned kStringValueRange = 1195;
// The units after the value edits, as the time-control rows have them.
constexpr unsigned kStringMinutesUnit = 371;
constexpr unsigned kStringSecondsUnit = 1194;

// A missing edit reads as empty text, just as an empty edit does.
std::wstring EditText(wxWindow& page, int id)
{
    auto* edit = FindControl<wxTextCtrl>(page, id);
    return edit != nullptr ? edit->GetValue().ToStdWstring() : std::wstring();
}

// ChangeValue, unlike SetValue, sends no text event, so filling an edit from the mode does not
// look like typing.
void SetEditText(wxWindow& page, int id, const std::wstring& text)
{
    if (auto* edit = FindControl<wxTextCtrl>(page, id)) edit->ChangeValue(wxString(text));
}

// The switch has no default label, so a compiler can warn when LevelField gains a value. The last
// return only serves a value outside the enumerators.
int EditOf(LevelField field)
{
    switch (field) {
    case LevelField::Seconds: return kSecondsEdit;
    case LevelField::Depth: return kDepthEdit;
    case LevelField::Minutes: return kMinutesEdit;
    case LevelField::Increment: return kIncrementEdit;
    }
    return kSecondsEdit;
}

} // namespace

// Command events travel up from a control to its parents, so the page listens by id and needs no
// pointer to either combo.
CClockParamsPage::CClockParamsPage(CPropertySheetEx& sheet, CSettingsPageContext& context)
    : CSheetPropertyPage(sheet, kTemplateId, L"LEVEL_SETTINGS_PAGE", context.m_chain), m_context(context)
{
    Bind(
        wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnTypeChosen(); }, kTypeCombo);
    Bind(
        wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnDefaultChosen(); }, kDefaultsCombo);
}

wxComboBox* CClockParamsPage::TypeCombo() const { return dynamic_cast<wxComboBox*>(FindWindow(kTypeCombo)); }

wxComboBox* CClockParamsPage::DefaultsCombo() const { return dynamic_cast<wxComboBox*>(FindWindow(kDefaultsCombo)); }

// Null when the control is absent or was created as another class; callers test for it.
CTournClockStatic* CClockParamsPage::Tournament() const
{
    return dynamic_cast<CTournClockStatic*>(FindWindow(kTournament));
}

// The base class binds its own controls first. Tournament() casts to the class created here, so
// without its binding the time controls would be neither filled nor read.
void CClockParamsPage::BindControls(CControlBindings& bindings)
{
    CSheetPropertyPage::BindControls(bindings);
    for (int id : {kMinutesEdit, kIncrementEdit, kSecondsEdit, kDepthEdit})
        bindings.Bind(
            static_cast<uint16_t>(id), [this](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
                return new CSpinEdit(&parent, item.m_id, wxString(), rect.GetPosition(), rect.GetSize(), 0, m_chain);
            });
    bindings.Bind(kTournament, [](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
        return new CTournClockStatic(&parent, item.m_id, rect.GetPosition(), rect.GetSize(), 3);
    });
}

// The base class comes first, as the lookups below need its controls. LayOut comes last because
// PlaceUnits walks m_units, which is filled here.
bool CClockParamsPage::OnInitDialog()
{
    CSheetPropertyPage::OnInitDialog();
    for (const LevelFieldRange& range : kLevelFieldRanges)
        if (auto* edit = FindControl<CSpinEdit>(*this, EditOf(range.m_field)))
            edit->SetRange(range.m_low, range.m_high);
    for (int id : {kTypeCombo, kDefaultsCombo, kSecondsEdit, kDepthEdit, kMinutesEdit, kIncrementEdit})
        if (wxWindow* control = FindWindow(id)) SetLargeFont(*control);
    SnapChildWindowsToGrid(ControlArea());
    const std::wstring seconds = ResourceTextOr(kStringSecondsUnit, L"s");
    const std::wstring minutes = ResourceTextOr(kStringMinutesUnit, L"min");
    // Depth is a plain count and gets no unit. The position given here is provisional, since
    // PlaceUnits sets the final one. The parent window owns the texts and deletes them; m_units
    // only finds them by their edit's id.
    for (auto [edit, unit] :
         {std::pair{kSecondsEdit, seconds}, std::pair{kMinutesEdit, minutes}, std::pair{kIncrementEdit, seconds}})
        if (wxWindow* control = FindWindow(edit))
            m_units[edit] =
                new wxStaticText(&ControlArea(), wxID_ANY, wxString(unit), control->GetPosition(), wxDefaultSize);
    CreateToolBar(221, 0);
    LayOut();
    return true;
}

// Has to run after the edits and their arrows are in place, since it derives each position from
// theirs.
void CClockParamsPage::PlaceUnits()
{
    for (const auto& [id, unit] : m_units) {
        const auto* edit = FindControl<CSpinEdit>(*this, id);
        if (edit == nullptr) continue;
        // Right of the edit's spin arrows, on the edit's middle line.
        int right = edit->GetRect().GetRight();
        // The arrows' rectangle can be compared with the edit's only when both have the same
        // parent, because positions are relative to it.
        if (const wxWindow* spin = edit->GetSpin(); spin != nullptr && spin->GetParent() == edit->GetParent())
            right = std::max(right, spin->GetRect().GetRight());
        const wxSize size = unit->GetBestSize();
        // GetRight is the last pixel inside, hence the 1. With arrows ending at 115 and ScaleX(4)
        // giving 4, the unit starts at 120. An edit at y 40, 22 high, puts a unit 16 high at 43.
        unit->SetSize(right + 1 + ScaleX(4), edit->GetPosition().y + (edit->GetSize().y - size.y) / 2, size.x, size.y);
        // IsShown tells the edit's own state even while the whole page is hidden, so units are
        // right before the page appears.
        unit->Show(edit->IsShown());
    }
}

// Empty while no type is selected, as after loading a mode that belongs to none.
std::optional<LevelType> CClockParamsPage::SelectedType() const
{
    const wxComboBox* types = TypeCombo();
    if (types == nullptr || types->GetSelection() == wxNOT_FOUND) return std::nullopt;
    return static_cast<LevelType>(GetComboSelectedData(*types));
}

// Each entry carries its index in m_defaults, which OnDefaultChosen uses to find the mode. List
// and combo must therefore be refilled together.
void CClockParamsPage::FillDefaults(LevelType type)
{
    m_defaults = LevelDefaults(type);
    wxComboBox* defaults = DefaultsCombo();
    if (defaults == nullptr) return;
    std::vector<CComboItem> items;
    for (size_t i = 0; i < m_defaults.size(); ++i)
        items.push_back({LevelModeText(m_defaults[i]), static_cast<intptr_t>(i)});
    FillCombo(*defaults, items);
}

// An empty type equals none of the levels, so every row is hidden. The unit texts are not listed
// here: PlaceUnits gives them their edit's visibility.
void CClockParamsPage::ShowTypeControls(std::optional<LevelType> type)
{
    const auto show = [this](std::initializer_list<int> ids, bool shown) {
        for (int id : ids)
            if (wxWindow* control = FindWindow(id)) control->Show(shown);
    };
    show({kMoveTimeLabel, kSecondsEdit}, type == kLevelFixedTime);
    show({kDepthLabel, kDepthEdit}, type == kLevelEasy);
    show({kBlitzTimeLabel, kMinutesEdit, kIncrementLabel, kIncrementEdit}, type == kLevelBlitz);
    show({kTournament}, type == kLevelTimeControls);
    // The rows shown decide how far the page reaches.
    ArrangeControls();
}

// Writes only the controls of the given type; hidden ones keep their earlier text. m_mode must be
// set before the call, as the values come from it.
void CClockParamsPage::PutValues(LevelType type)
{
    CLevelValues values;
    PutLevelValues(type, m_mode, values);
    switch (type) {
    case kLevelFixedTime: SetEditText(*this, kSecondsEdit, values.m_seconds); break;
    case kLevelBlitz:
        SetEditText(*this, kMinutesEdit, values.m_minutes);
        SetEditText(*this, kIncrementEdit, values.m_increment);
        break;
    case kLevelTimeControls:
        if (CTournClockStatic* tournament = Tournament()) tournament->SetTimeControl(values.m_periods);
        break;
    case kLevelEasy: SetEditText(*this, kDepthEdit, values.m_depth); break;
    }
}

// Reads every control, hidden ones included, so the result can hold leftovers of another type. The
// type passed along with it tells which values count. Texts are handed on unconverted.
CLevelValues CClockParamsPage::ReadValues()
{
    CLevelValues values;
    values.m_seconds = EditText(*this, kSecondsEdit);
    values.m_depth = EditText(*this, kDepthEdit);
    values.m_minutes = EditText(*this, kMinutesEdit);
    values.m_increment = EditText(*this, kIncrementEdit);
    if (CTournClockStatic* tournament = Tournament()) values.m_periods = tournament->GetTimeControl();
    return values;
}

// Saves or loads the page; false refuses the save. Without the type combo there is nothing to
// exchange, and true lets the sheet go on.
bool CClockParamsPage::DoDataExchange(bool save)
{
    wxComboBox* types = TypeCombo();
    if (types == nullptr) return true;
    if (save) {
        const CLevelValues values = ReadValues();
        const LevelSaveResult result = SaveLevel(SelectedType(), values, m_mode, m_context.m_working);
        // The two dereferences below rely on SaveLevel giving OutOfRange only when a type is
        // selected and InvalidLevelField finds a field for the same values.
        if (result == LevelSaveResult::OutOfRange) {
            // The page stays, with the edit to mend focused.
            const LevelFieldRange& range = LevelRangeOf(*InvalidLevelField(*SelectedType(), values));
            // The resource string is itself the format, so each translation needs two %d places,
            // the low limit first. Limits of 1 and 60 give "Enter a number from 1 to 60." The text
            // must fit 159 characters and the terminator.
            wchar_t text[160];
            std::swprintf(text, std::size(text),
                          ResourceTextOr(kStringValueRange, L"Enter a number from %d to %d.").c_str(), range.m_low,
                          range.m_high);
            m_context.Report(text);
            if (wxWindow* edit = FindWindow(EditOf(range.m_field))) edit->SetFocus();
            return false;
        }
        if (result == LevelSaveResult::NoPeriod) {
            // The page stays until the time controls have a period.
            m_context.Report(
                ResourceTextOr(kStringNoPeriod, L"Please enter the minutes of at least one time-control period."));
            return false;
        }
        return true;
    }
    // The types do not depend on the mode, so one filling serves later loads too; the defaults are
    // refilled for each type.
    if (!m_listsFilled) {
        m_listsFilled = true;
        std::vector<CComboItem> items;
        for (const LevelTypeItem& type : LevelTypeItems())
            items.push_back({ResourceTextOr(type.m_stringId, type.m_text), type.m_type});
        FillCombo(*types, items);
    }
    const std::optional<LevelType> type = LevelTypeOfMode(m_mode);
    // SetSelection raises no combo event, so OnTypeChosen does not run and m_mode keeps the mode
    // that fits no type.
    if (!type) {
        types->SetSelection(wxNOT_FOUND);
        ShowTypeControls(std::nullopt);
        return true;
    }
    SelectComboItemByData(*types, *type);
    FillDefaults(*type);
    ShowTypeControls(type);
    PutValues(*type);
    return true;
}

// The first default becomes the mode before PutValues reads it. Text typed for the former type is
// not kept: going from blitz to another type and back shows blitz's first default again.
void CClockParamsPage::OnTypeChosen()
{
    const std::optional<LevelType> type = SelectedType();
    if (!type) return;
    FillDefaults(*type);
    if (!m_defaults.empty()) m_mode = m_defaults.front();
    ShowTypeControls(type);
    PutValues(*type);
}

// The type stays the same, so the rows shown need no change and only the values are refilled.
void CClockParamsPage::OnDefaultChosen()
{
    const wxComboBox* defaults = DefaultsCombo();
    const std::optional<LevelType> type = SelectedType();
    if (defaults == nullptr || !type || defaults->GetSelection() == wxNOT_FOUND) return;
    // A negative number becomes a huge size_t here, so the one comparison below stops it as well
    // as an index past the end.
    const auto index = static_cast<size_t>(GetComboSelectedData(*defaults));
    if (index >= m_defaults.size()) return;
    m_mode = m_defaults[index];
    PutValues(*type);
}

// The rows of different types share the same top, since only one type's controls are shown at a
// time.
void CClockParamsPage::PlaceFields()
{
    const wxComboBox* defaults = DefaultsCombo();
    if (defaults == nullptr) return;
    // The toolkit draws the combos higher than the template's rows: the
    // type's rows start a gap below the Defaults combo, the increment's a gap
    // below the minutes', each label on its edit's middle line.
    const int gap = ScaleY(3);
    const int top = defaults->GetRect().GetBottom() + 1 + gap;
    // Returns the first free line below the row. If the edit is missing it returns rowTop, so the
    // next row moves up.
    const auto placeRow = [this](int labelId, int editId, int rowTop) {
        auto* edit = FindControl<CSpinEdit>(*this, editId);
        if (edit == nullptr) return rowTop;
        edit->Move(edit->GetPosition().x, rowTop);
        // The arrows are placed anew after the move, and PlaceUnits later measures from them.
        edit->PlaceSpin();
        if (wxWindow* label = FindWindow(labelId))
            label->Move(label->GetPosition().x, rowTop + (edit->GetSize().y - label->GetSize().y) / 2);
        return edit->GetRect().GetBottom() + 1;
    };
    placeRow(kMoveTimeLabel, kSecondsEdit, top);
    placeRow(kDepthLabel, kDepthEdit, top);
    // The inner call runs first. With top at 100, a minutes edit 22 high returns 122, and a gap of
    // 3 puts the increment row at 125.
    placeRow(kIncrementLabel, kIncrementEdit, placeRow(kBlitzTimeLabel, kMinutesEdit, top) + gap);
    // The time controls reach to the page's right margin and are as high as
    // their rows need in that width.
    if (CTournClockStatic* tournament = Tournament()) {
        // The width must be final before FlowRows is asked, as the height depends on it. Rows
        // needing more than that width widen the control past the margin.
        tournament->Move(tournament->GetPosition().x, top);
        StretchToParentRightWithMargin(*tournament);
        const wxSize needed = tournament->FlowRows(tournament->GetSize().x);
        tournament->SetSize(std::max(tournament->GetSize().x, needed.x), needed.y);
    }
}

// The order matters: the fields hang below the Defaults combo, and the units beside the fields.
void CClockParamsPage::LayOut()
{
    if (CDialogHeader* header = GetHeader()) StretchToParentRight(*header, 0);
    for (int id : {kTypeCombo, kDefaultsCombo})
        if (wxWindow* combo = FindWindow(id)) StretchToParentRightWithMargin(*combo);
    PlaceFields();
    PlaceUnits();
}

} // namespace talvorn

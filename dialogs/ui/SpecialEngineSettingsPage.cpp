/*
 * Turns the option list of a chess engine into live controls and moves their values to and from
 * the working settings. LoadEngine() only reads the options and drops the old form; the next
 * loading DoDataExchange() sets up the Elo controls, builds the form and then fills it. Values
 * travel as a list of strings matched to the option controls by position, so the order in which
 * BuildForm() records the controls matters to loading, saving and the comparison with the
 * defaults. The flag m_built ties these steps together: while it is false, nothing is saved or
 * compared.
 */
#include "dialogs/ui/SpecialEngineSettingsPage.h"

#include "dialogs/ui/DesktopViewer.h"
#include "dialogs/ui/SettingsPageHelpers.h"
#include "widgets/ui/PropertySheetEx.h"
#include "widgets/ui/EditCtx.h"
#include "widgets/ui/LayoutHelpers.h"
#include "widgets/ui/SpinEdit.h"
#include "engineplay/InstalledEngines.h"
#include "platform/CommandTable.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/CommandIds.h"
#include "core/util/SettingKeys.h"

#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

namespace talvorn {

namespace {

enum : int { kLimitEloBox = 1196, kMinimumLabel = 1197, kMaximumLabel = 1198, kEloSlider = 1199 };

wxRect ToRect(const CRect& rect) { return wxRect(rect.left, rect.top, rect.Width(), rect.Height()); }

} // namespace

CSpecialEngineSettingsPage::CSpecialEngineSettingsPage(CPropertySheetEx& sheet, CSettingsPageContext& context)
    : CSheetPropertyPage(sheet, kTemplateId, L"SPECIAL_ENGINE_SETTINGS_PAGE", context.m_chain),
      m_openHelpRef(OpenInDesktopViewer), m_context(context)
{
    OnCommand(ID_SET_DEFAULTS, [this](unsigned) { SetDefaults(); });
    OnUpdate(ID_SET_DEFAULTS, [this](CCmdUI& ui) { ui.Enable(SetDefaultsEnabled()); });
    // Check boxes in the option form send the same event up to the page; the id keeps them from
    // switching the slider.
    Bind(
        wxEVT_CHECKBOX,
        [this](wxCommandEvent&) {
            if (wxSlider* slider = EloSlider()) slider->Enable(LimitEloBox()->GetValue());
        },
        kLimitEloBox);
    Bind(
        wxEVT_SLIDER, [this](wxCommandEvent&) { OnSliderMoved(); }, kEloSlider);
}

// Null when there is no such control, which is why the callers that may run without the Elo
// controls test the result.
wxCheckBox* CSpecialEngineSettingsPage::LimitEloBox() const
{
    return dynamic_cast<wxCheckBox*>(FindWindow(kLimitEloBox));
}

wxSlider* CSpecialEngineSettingsPage::EloSlider() const { return dynamic_cast<wxSlider*>(FindWindow(kEloSlider)); }

bool CSpecialEngineSettingsPage::LoadEngine(const std::wstring& name, std::wstring& error)
{
    // Cleared together with the form, so a save that comes before the next load cannot write the
    // previous engine's controls under the new engine. Values typed but not yet saved are dropped
    // here.
    m_built = false;
    ClearForm();
    // Shows the busy cursor until the function returns, which covers the engine load in the return
    // statement.
    wxBusyCursor wait;
    return m_parameters.LoadEngine(name, m_context.m_registry, error);
}

bool CSpecialEngineSettingsPage::OnInitDialog()
{
    CSheetPropertyPage::OnInitDialog();
    CreateToolBar(384, 442);
    LayOut();
    return true;
}

// Fits the template's Elo controls to the engine, or hides all four when it has no strength limit.
// The range has to be set before DoDataExchange() sets the slider's value, because a slider holds
// its value within its range.
void CSpecialEngineSettingsPage::SetUpElo()
{
    wxSlider* slider = EloSlider();
    wxCheckBox* limit = LimitEloBox();
    wxWindow* minimum = FindWindow(kMinimumLabel);
    wxWindow* maximum = FindWindow(kMaximumLabel);
    const bool shown = m_parameters.m_eloLimit;
    for (wxWindow* window : {static_cast<wxWindow*>(slider), static_cast<wxWindow*>(limit), minimum, maximum})
        if (window != nullptr) window->Show(shown);
    if (!shown || slider == nullptr) return;
    const CEngineOption& elo = m_parameters.m_eloOption;
    slider->SetRange(elo.m_min, elo.m_max);
    slider->SetPageSize(kEloPageSize);
    slider->SetLineSize(kEloLineSize);
    slider->SetTickFreq(kEloPageSize);
    if (minimum != nullptr) minimum->SetLabel(std::to_wstring(elo.m_min));
    if (maximum != nullptr) maximum->SetLabel(std::to_wstring(elo.m_max));
}

// Asks the layout for a flat list of items, makes one window for each in a fresh scrolled panel,
// and corrects the positions where the real controls come out taller than planned.
void CSpecialEngineSettingsPage::BuildForm()
{
    ClearForm();
    const CEngineFormMetrics metrics = CEngineFormMetrics::ForDpi(ScreenDpiX(), ScreenDpiY());
    // The form starts a margin below the Elo slider, else below the title strip.
    int top = 0;
    // GetBottom() is the last pixel row inside a wxRect, so one more gives the first free row: a
    // slider at y 60 with height 30 ends at 89, and the form starts at 90.
    if (wxSlider* slider = EloSlider(); slider != nullptr && m_parameters.m_eloLimit)
        top = slider->GetRect().GetBottom() + 1;
    else if (CDialogHeader* header = GetHeader())
        top = header->GetRect().GetBottom() + 1;
    const wxSize client = ControlArea().GetClientSize();
    m_formPanel = new wxScrolledWindow(&ControlArea(), wxID_ANY, wxPoint(0, top),
                                       wxSize(client.x, std::max(client.y - top, 1)), wxVSCROLL);
    // Scales 8 pixels at 96 DPI to the screen; the added 6 is worth half a pixel and rounds to the
    // nearest. At 120 DPI this is 126 * 8 / 96 = 10, at 144 DPI 12.
    CEngineOptionsLayout layout(metrics, (ScreenDpiY() + 6) * 8 / 96);
    layout.AddOptions(m_parameters.m_options);
    // Rows whose control the toolkit draws taller than a row push the rows
    // below them down by the difference.
    int pushed = 0;
    // No row has this top yet, so the first item opens a new row, with no growth to add.
    int rowTop = -1;
    int rowGrowth = 0;
    for (const CEngineFormItem& item : layout.Items()) {
        // A new top means a new row, and only then does the growth of the row before count. With
        // rows 20 high and a combo box 26 high, the combo's own row stays put and the later rows
        // move down by 6. This needs the items of a row to follow one another in the list.
        if (item.m_rect.top != rowTop) {
            pushed += rowGrowth;
            rowGrowth = 0;
            rowTop = item.m_rect.top;
        }
        wxRect rect = ToRect(item.m_rect);
        rect.y += pushed;
        // The form's ids lie above what wx takes as window ids: mapped.
        const int id = WxIdFromCommand(static_cast<unsigned>(item.m_id));
        wxWindow* window = nullptr;
        switch (item.m_kind) {
        case EngineFormControl::Label:
            window = new wxStaticText(m_formPanel, id, wxString(item.m_text), rect.GetPosition(), rect.GetSize(),
                                      wxST_NO_AUTORESIZE);
            break;
        case EngineFormControl::Check:
            window = new wxCheckBox(m_formPanel, id, wxString(item.m_text), rect.GetPosition(), rect.GetSize());
            break;
        case EngineFormControl::Number: {
            auto* spin = new CSpinEdit(m_formPanel, id, wxString(), rect.GetPosition(), rect.GetSize(), 0, m_chain);
            if (item.m_range) spin->SetRange(item.m_min, item.m_max);
            spin->SetFont(GetLargeFont());
            window = spin;
            break;
        }
        case EngineFormControl::Text: {
            auto* edit = new CEditCtx(m_formPanel, id, wxString(), rect.GetPosition(), rect.GetSize(), 0, m_chain);
            edit->SetFont(GetLargeFont());
            window = edit;
            break;
        }
        case EngineFormControl::Combo: {
            wxArrayString values;
            for (const std::wstring& value : item.m_values)
                values.Add(wxString(value));
            // The toolkit sizes the drop-down itself; the control takes its
            // own height and the row's place.
            auto* combo = new wxComboBox(m_formPanel, id, wxString(), rect.GetPosition(), wxSize(rect.width, -1),
                                         values, wxCB_READONLY);
            combo->SetFont(GetLargeFont());
            window = combo;
            break;
        }
        }
        // Labels get the planned size and do not count; the tallest other control decides how much
        // the row grows.
        if (item.m_kind != EngineFormControl::Label)
            rowGrowth = std::max(rowGrowth, window->GetSize().y - metrics.m_rowHeight);
        m_formWindows.push_back(window);
        // The place in this list is the place of the option's value in ControlValues() and
        // SetControlValues(); labels must stay out of it.
        if (item.m_option >= 0) m_optionControls.push_back(window);
        if (item.m_stretch) m_stretchable.push_back(window);
    }
    m_formPanel->SetScrollRate(0, metrics.m_rowHeight);
    // The last row's growth is added here because no later row has moved it into the pushed total.
    m_formHeight = layout.Bottom() + pushed + rowGrowth + metrics.m_topMargin;
    // The page's area reaches as far as the panel does (and scrolls it where
    // the page is lower).
    ArrangeControls();
}

// The lists point at children of the panel, which are deleted with it, so they are emptied along
// with it. Calling this with no form is harmless, and the null panel makes LayOut() stop early.
void CSpecialEngineSettingsPage::ClearForm()
{
    m_formWindows.clear();
    m_optionControls.clear();
    m_stretchable.clear();
    if (m_formPanel != nullptr) m_formPanel->Destroy();
    m_formPanel = nullptr;
}

// Gives one string per option control, "1" or "0" for a check box. A control of no known kind
// still adds an empty string, so the later values keep their places.
std::vector<std::wstring> CSpecialEngineSettingsPage::ControlValues() const
{
    std::vector<std::wstring> values;
    for (wxWindow* control : m_optionControls) {
        if (auto* check = dynamic_cast<wxCheckBox*>(control))
            values.push_back(check->GetValue() ? L"1" : L"0");
        else if (auto* combo = dynamic_cast<wxComboBox*>(control))
            values.push_back(combo->GetValue().ToStdWstring());
        else if (auto* text = dynamic_cast<wxTextCtrl*>(control))
            values.push_back(text->GetValue().ToStdWstring());
        else
            values.emplace_back();
    }
    return values;
}

void CSpecialEngineSettingsPage::SetControlValues(const std::vector<std::wstring>& values)
{
    // Stops at the end of the shorter list; controls beyond it keep what they show.
    for (size_t i = 0; i < m_optionControls.size() && i < values.size(); ++i) {
        wxWindow* control = m_optionControls[i];
        if (auto* check = dynamic_cast<wxCheckBox*>(control))
            check->SetValue(values[i] == L"1");
        else if (auto* combo = dynamic_cast<wxComboBox*>(control))
            combo->SetSelection(combo->FindString(wxString(values[i]), true));
        else if (auto* text = dynamic_cast<wxTextCtrl*>(control))
            text->ChangeValue(wxString(values[i]));
    }
}

// Saving writes the controls to the working copy, loading does the reverse and builds the form
// first if the engine has changed since.
bool CSpecialEngineSettingsPage::DoDataExchange(bool save)
{
    CSettingsStore& working = m_context.m_working;
    wxSlider* slider = EloSlider();
    wxCheckBox* limit = LimitEloBox();
    if (save) {
        if (!m_built) return true;
        // For an engine without a strength limit both Elo settings stay as they were in the
        // working copy.
        if (m_parameters.m_eloLimit && slider != nullptr && limit != nullptr) {
            working.SetInt(kLimitEloKey, limit->GetValue() ? 1 : 0);
            working.SetInt(kSimulatedEloKey, slider->GetValue());
        }
        m_parameters.SaveValues(ControlValues(), working);
        return true;
    }
    if (!m_built) {
        SetUpElo();
        BuildForm();
        m_built = true;
    }
    if (m_parameters.m_eloLimit && slider != nullptr && limit != nullptr) {
        // The slider gets its value first, then OnSliderMoved() snaps it and writes the caption,
        // and last the check box decides whether the slider can be moved.
        slider->SetValue(m_parameters.LoadSimulatedElo(working));
        limit->SetValue(working.GetInt(kLimitEloKey, 0) != 0);
        OnSliderMoved();
        slider->Enable(limit->GetValue());
    }
    SetControlValues(m_parameters.LoadValues(working));
    return true;
}

void CSpecialEngineSettingsPage::OnSliderMoved()
{
    wxSlider* slider = EloSlider();
    if (slider == nullptr) return;
    // Snapping counts from the slider's minimum, so the snapped value is put back into the slider
    // for the caption and a later save to agree. Setting it from code sends no slider event, so
    // this does not call itself.
    const int snapped = SnapElo(slider->GetValue(), slider->GetMin());
    slider->SetValue(snapped);
    if (wxCheckBox* limit = LimitEloBox()) limit->SetLabel(wxString(SimulateEloCaption(snapped)));
}

// Compares what the controls show now, not what is stored, so the command follows edits not yet
// saved. With no slider, the engine's default Elo stands in for its value.
bool CSpecialEngineSettingsPage::SetDefaultsEnabled()
{
    if (!m_built) return false;
    const wxSlider* slider = EloSlider();
    const wxCheckBox* limit = LimitEloBox();
    return m_parameters.DiffersFromDefaults(ControlValues(), limit != nullptr && limit->GetValue(),
                                            slider != nullptr ? slider->GetValue()
                                                              : m_parameters.m_eloOption.m_defaultValue);
}

// Goes through the working copy: the defaults are stored there and the controls are then loaded
// from it, replacing any unsaved edits. The program's own settings are not touched here.
void CSpecialEngineSettingsPage::SetDefaults()
{
    m_parameters.StoreDefaults(m_context.m_working);
    DoDataExchange(false);
}

// Falls back to the page's own help when the engine has no help reference or no opener is set.
void CSpecialEngineSettingsPage::OnHelp()
{
    const std::wstring helpRef = GetEngineHelpRef(m_parameters.m_engineName, m_context.m_registry);
    if (!helpRef.empty() && m_openHelpRef)
        m_openHelpRef(helpRef);
    else
        CSheetPropertyPage::OnHelp();
}

void CSpecialEngineSettingsPage::LayOut()
{
    if (CDialogHeader* header = GetHeader()) StretchToParentRight(*header, 0);
    if (m_formPanel == nullptr) return;
    const wxPoint at = m_formPanel->GetPosition();
    const wxSize client = ControlArea().GetClientSize();
    // Keeps a least height of 96 scaled units even when the page has less room below the panel's
    // top.
    m_formPanel->SetSize(client.x, std::max(client.y - at.y, ScaleY(96)));
    // The form scrolls up and down only: its rows keep to the width its
    // vertical scroll bar leaves.
    m_formPanel->SetVirtualSize(0, m_formHeight);
    // Stretched last, once the panel has its new width and its scroll height.
    for (wxWindow* window : m_stretchable)
        StretchToParentRightWithMargin(*window);
}

} // namespace talvorn

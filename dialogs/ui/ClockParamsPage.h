#pragma once
// The Level tab of the options sheet (template 160): the level type (fixed
// time, easy level, Blitz, time controls), its ready-made defaults and the
// controls of the type's values; it edits "AIKernel:AIMode".

#include "dialogs/LevelSettings.h"
#include "dialogs/ui/SettingsPageContext.h"
#include "widgets/ui/SheetPropertyPage.h"

#include <wx/combobox.h>
#include <wx/stattext.h>

#include <map>
#include <optional>

namespace talvorn {

class CTournClockStatic;

class CClockParamsPage : public CSheetPropertyPage {
public:
    static constexpr uint32_t kTemplateId = 160;

    CClockParamsPage(CPropertySheetEx& sheet, CSettingsPageContext& context);

    // The mode the page edits; the sheet sets it before the page shows.
    CAIMode m_mode = EmptyLevelMode();

    wxComboBox* TypeCombo() const;
    wxComboBox* DefaultsCombo() const;
    CTournClockStatic* Tournament() const;
    std::optional<LevelType> SelectedType() const;
    // The user chose a type or a default (as the combos' events do).
    void OnTypeChosen();
    void OnDefaultChosen();

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void FillDefaults(LevelType type);
    void ShowTypeControls(std::optional<LevelType> type);
    void PutValues(LevelType type);
    CLevelValues ReadValues();
    void LayOut() override;
    // The type's value rows below the combos, as high as their controls.
    void PlaceFields();
    // The unit texts follow their edits' places and shown state.
    void PlaceUnits();

    CSettingsPageContext& m_context;
    bool m_listsFilled = false;
    std::vector<CAIMode> m_defaults;
    // The unit after each value edit, by the edit's id.
    std::map<int, wxStaticText*> m_units;
};

} // namespace talvorn

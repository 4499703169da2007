#pragma once
// The Parameters tab of the options sheet (template 231): the chosen
// engine's own options, one run-time control each in a scrolled panel below
// the Elo controls (shown for engines that can limit their strength), and
// "Set Defaults".

#include "dialogs/EngineOptionsLayout.h"
#include "dialogs/EngineParameters.h"
#include "dialogs/ui/SettingsPageContext.h"
#include "widgets/ui/SheetPropertyPage.h"

#include <wx/checkbox.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>

#include <functional>
#include <string>
#include <vector>

namespace talvorn {

class CSpecialEngineSettingsPage : public CSheetPropertyPage {
public:
    static constexpr uint32_t kTemplateId = 231;

    CSpecialEngineSettingsPage(CPropertySheetEx& sheet, CSettingsPageContext& context);

    // Reads the engine's options (the form is built again at the next load).
    // True when the page has something to show; `error` names a library
    // that did not load.
    bool LoadEngine(const std::wstring& name, std::wstring& error);
    const CEngineParameters& Parameters() const { return m_parameters; }

    // The run-time windows, labels included, in the order made.
    const std::vector<wxWindow*>& FormWindows() const { return m_formWindows; }
    // Per option with a control: that control.
    const std::vector<wxWindow*>& OptionControls() const { return m_optionControls; }
    wxScrolledWindow* FormPanel() const { return m_formPanel; }
    wxCheckBox* LimitEloBox() const;
    wxSlider* EloSlider() const;
    // Moves the slider as the user would.
    void OnSliderMoved();

    bool SetDefaultsEnabled();
    void OnHelp() override;
    // Opens the engine's own help reference; tests replace it.
    std::function<void(const std::wstring&)> m_openHelpRef;

protected:
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void SetUpElo();
    void BuildForm();
    void ClearForm();
    std::vector<std::wstring> ControlValues() const;
    void SetControlValues(const std::vector<std::wstring>& values);
    void SetDefaults();
    void LayOut() override;

    CSettingsPageContext& m_context;
    CEngineParameters m_parameters;
    bool m_built = false;
    wxScrolledWindow* m_formPanel = nullptr;
    // The height of the form's rows, which the panel scrolls over.
    int m_formHeight = 0;
    std::vector<wxWindow*> m_formWindows;
    std::vector<wxWindow*> m_optionControls;
    std::vector<wxWindow*> m_stretchable;
};

} // namespace talvorn

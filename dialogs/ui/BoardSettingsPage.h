#pragma once
// The Board tab of the options sheet (template 207): board noises, the last
// move's mark, the piece set and the board (the manager's textures and
// "Plain Colours") with a preview; while "Plain Colours" is chosen the
// toolbar's commands choose the dark and light square colours.

#include "dialogs/BoardSettings.h"
#include "dialogs/ui/SettingsPageContext.h"
#include "widgets/ui/SheetPropertyPage.h"

#include <wx/combobox.h>

namespace talvorn {

class CDesignDemoWnd;

class CBoardSettingsPage : public CSheetPropertyPage {
public:
    static constexpr uint32_t kTemplateId = 207;

    CBoardSettingsPage(CPropertySheetEx& sheet, CSettingsPageContext& context);

    wxComboBox* PiecesCombo() const;
    wxComboBox* BoardCombo() const;
    CDesignDemoWnd* Preview() const;
    bool PlainColoursChosen() const;

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void ChooseColour(bool dark);
    // The colour buttons show the square colours chosen.
    void ShowChosenColours();
    void ShowInPreview();
    void LayOut() override;

    CSettingsPageContext& m_context;
    bool m_listsFilled = false;
    std::vector<CComboItem> m_pieceItems;
    std::vector<CComboItem> m_boardItems;
};

} // namespace talvorn

#pragma once
// The Input tab of the options sheet (template 208): single-click input,
// legal moves, threatened squares, what a new move does, navigation and
// keep-alive.

#include "dialogs/InputSettings.h"
#include "dialogs/ui/SettingsPageContext.h"
#include "widgets/ui/SheetPropertyPage.h"

namespace talvorn {

class CInputSettingsPage : public CSheetPropertyPage {
public:
    static constexpr uint32_t kTemplateId = 208;

    CInputSettingsPage(CPropertySheetEx& sheet, CSettingsPageContext& context);

protected:
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void LayOut() override;

    CSettingsPageContext& m_context;
    bool m_listsFilled = false;
    std::vector<CComboItem> m_newMoveItems;
    std::vector<CComboItem> m_navigationItems;
};

} // namespace talvorn

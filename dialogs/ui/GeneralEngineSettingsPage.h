#pragma once
// The Engine tab of the options sheet (template 209): the installed engine
// that plays, its hash size, pondering, the coach, the opening book (with
// its recent files and ".." to browse) and the book mode. Choosing another
// engine saves the page and lets the sheet reload the Parameters tab.

#include "dialogs/GeneralEngineSettings.h"
#include "dialogs/ui/SettingsPageContext.h"
#include "widgets/ui/SheetPropertyPage.h"

#include <wx/combobox.h>

namespace talvorn {

class CRecentsComboBox;

class CGeneralEngineSettingsPage : public CSheetPropertyPage {
public:
    static constexpr uint32_t kTemplateId = 209;

    CGeneralEngineSettingsPage(CPropertySheetEx& sheet, CSettingsPageContext& context);

    wxComboBox* EngineCombo() const;
    CRecentsComboBox* BookCombo() const;
    const std::wstring& BookPath() const { return m_bookPath; }

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void OnEngineChosen();
    void BrowseBook();
    void LayOut() override;

    CSettingsPageContext& m_context;
    bool m_listsFilled = false;
    std::vector<std::wstring> m_engineNames;
    std::vector<CComboItem> m_bookModeItems;
    std::wstring m_bookPath;
};

} // namespace talvorn

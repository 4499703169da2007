#pragma once
// The database filter sheet: a header search mask on three pages, "Game"
// (names, colours, event, place; template 183), "Extended" (ratings, years,
// ECO range, results, position search; template 330) and the medals page in
// its filter variant. The caller hands in its filter, the database (for the
// name lists) and the online flag; Ask() gives the edited filter after OK.
// The page shown last is remembered under
// "DBFilterSheet:ActivePage", its size as the user left it under
// "DBFilterSheet:Width" and "DBFilterSheet:Height". Command 1104 clears the
// whole mask.

#include "dialogs/DBFilterForms.h"
#include "core/util/SettingsStore.h"
#include "views/ui/MedalsPage.h"
#include "widgets/ui/ModalAnswer.h"
#include "widgets/ui/PropertySheetEx.h"
#include "widgets/ui/SheetPropertyPage.h"

#include <optional>
#include <vector>

namespace talvorn {

class CGameDatabase;

class CDBFilterPage : public CSheetPropertyPage {
public:
    static constexpr uint32_t kTemplateId = kDBFilterPageTemplate;

    CDBFilterPage(CPropertySheetEx& sheet, const CResourceChain& chain = CResourceChain::Program());

    // The values the controls show; none before the page is made.
    std::optional<CDBFilterGameValues> ShownValues();
    void ShowValues() { DoDataExchange(false); }
    // The drop-down of the combo opens: its names are fetched on first need
    // and an empty list is filled from them.
    void FillNameList(int control);

    CHeaderSearchMask* m_pMask = nullptr;
    CFilterNameLists m_names;

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void LayOut() override;
};

class CAddDBFilterPage : public CSheetPropertyPage {
public:
    static constexpr uint32_t kTemplateId = kAddDBFilterPageTemplate;

    CAddDBFilterPage(CPropertySheetEx& sheet, const CResourceChain& chain = CResourceChain::Program());

    std::optional<CDBFilterExtendedValues> ShownValues();
    void ShowValues() { DoDataExchange(false); }

    CHeaderSearchMask* m_pMask = nullptr;
    bool m_bOnline = false;

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void PrepareControls();
    void LayOut() override;

    std::vector<CListItem> m_modeItems;
    bool m_prepared = false;
};

// The medals page of the filter: the mask's medal set in on loading, out on
// leaving or OK; the filter pages' toolbar.
class CDBFilterMedalsPage : public CMedalsPage {
public:
    CDBFilterMedalsPage(CPropertySheetEx& sheet, const CResourceChain& chain) : CMedalsPage(sheet, chain) { }

    CHeaderSearchMask* m_pMask = nullptr;

protected:
    bool DoDataExchange(bool save) override;
    void CreatePageToolBar() override;
};

class CDBFilterSheet : public CPropertySheetEx {
public:
    // The filter to edit, its database (may be null) and whether that is the
    // online one.
    CDBFilterSheet(wxWindow* parent, CSettingsStore& settings, const CHeaderSearchMask& mask, CGameDatabase* database,
                   bool online, const CResourceChain& chain = CResourceChain::Program());
    ~CDBFilterSheet() override;

    // Runs the sheet; the edited filter after OK, none after Cancel.
    std::optional<CHeaderSearchMask> Ask()
    {
        return AskModal(*this, [this] { return m_mask; });
    }

    CDBFilterPage& FilterPage() { return *m_pageFilter; }
    CAddDBFilterPage& ExtendedPage() { return *m_pageExtended; }
    CDBFilterMedalsPage& MedalsPage() { return *m_pageMedals; }

private:
    bool HasSomethingToClear();
    void ClearFilter();

    CHeaderSearchMask m_mask;
    CSettingsStore& m_settings;
    // The sheet's book owns the pages' windows.
    CDBFilterPage* m_pageFilter;
    CAddDBFilterPage* m_pageExtended;
    CDBFilterMedalsPage* m_pageMedals;
};

} // namespace talvorn

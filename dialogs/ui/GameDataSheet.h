#pragma once
// The game data sheet: the header of a game on two pages, "Game" (players,
// event, place, date, result; template 144) and "Extended" (ratings, teams,
// round, ECO; template 226). Both pages edit `m_header`, which the caller
// fills before running the sheet and reads after OK. The page shown last is
// remembered under "GameDataSheet:ActivePage".

#include "dialogs/GameDataForms.h"
#include "core/util/SettingsStore.h"
#include "widgets/ui/PropertySheetEx.h"
#include "widgets/ui/SheetPropertyPage.h"

#include <vector>

namespace talvorn {

class CGameDataPage : public CSheetPropertyPage {
public:
    static constexpr uint32_t kTemplateId = 144;

    CGameDataPage(CPropertySheetEx& sheet, const CResourceChain& chain = CResourceChain::Program());

    CGameHeader* m_pHeader = nullptr;

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void OnEventButton();
    void LayOut() override;

    std::vector<CListItem> m_resultItems;
    bool m_listsFilled = false;
};

class CAddGameDataPage : public CSheetPropertyPage {
public:
    static constexpr uint32_t kTemplateId = 226;

    CAddGameDataPage(CPropertySheetEx& sheet, const CResourceChain& chain = CResourceChain::Program());

    CGameHeader* m_pHeader = nullptr;

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void OnTeamButton(bool white);
    void LayOut() override;
};

class CGameDataSheet : public CPropertySheetEx {
public:
    CGameDataSheet(wxWindow* parent, CSettingsStore& settings, const CResourceChain& chain = CResourceChain::Program());
    ~CGameDataSheet() override;

    CGameHeader m_header;
    CGameDataPage& GamePage() { return *m_pageGame; }
    CAddGameDataPage& ExtendedPage() { return *m_pageExtended; }

private:
    CSettingsStore& m_settings;
    // The sheet's book owns the pages' windows.
    CGameDataPage* m_pageGame;
    CAddGameDataPage* m_pageExtended;
};

} // namespace talvorn

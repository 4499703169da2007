#pragma once
// The game data sheet: the header of a game on two pages, "Game" (players,
// event, place, date, result; template 144) and "Extended" (ratings, teams,
// round, ECO; template 226). Both pages edit the sheet's copy of the header
// handed to its constructor; Ask() gives the edited header after OK. The page
// shown last is remembered under "GameDataSheet:ActivePage".

#include "dialogs/GameDataForms.h"
#include "core/util/SettingsStore.h"
#include "widgets/ui/ModalAnswer.h"
#include "widgets/ui/PropertySheetEx.h"
#include "widgets/ui/SheetPropertyPage.h"

#include <vector>

namespace talvorn {

class CGameDataPage : public CSheetPropertyPage {
public:
    static constexpr uint32_t kTemplateId = 144;

    // The page edits `header`, which outlives it.
    CGameDataPage(CPropertySheetEx& sheet, CGameHeader& header,
                  const CResourceChain& chain = CResourceChain::Program());

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    // The first field, White's name, takes the focus.
    void OnFirstActivate() override;

private:
    void OnEventButton();
    void LayOut() override;

    CGameHeader* m_pHeader;
    std::vector<CListItem> m_resultItems;
    bool m_listsFilled = false;
};

class CAddGameDataPage : public CSheetPropertyPage {
public:
    static constexpr uint32_t kTemplateId = 226;

    // The page edits `header`, which outlives it.
    CAddGameDataPage(CPropertySheetEx& sheet, CGameHeader& header,
                     const CResourceChain& chain = CResourceChain::Program());

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    // The first field, White's rating, takes the focus.
    void OnFirstActivate() override;

private:
    void OnTeamButton(bool white);
    void LayOut() override;

    CGameHeader* m_pHeader;
};

class CGameDataSheet : public CPropertySheetEx {
public:
    CGameDataSheet(wxWindow* parent, CSettingsStore& settings, const CGameHeader& header,
                   const CResourceChain& chain = CResourceChain::Program());
    ~CGameDataSheet() override;

    // Runs the sheet; the edited header after OK, none after Cancel.
    std::optional<CGameHeader> Ask()
    {
        return AskModal(*this, [this] { return m_header; });
    }
    // The header as the pages stored it last.
    const CGameHeader& Header() const { return m_header; }
    CGameDataPage& GamePage() { return *m_pageGame; }
    CAddGameDataPage& ExtendedPage() { return *m_pageExtended; }

private:
    CGameHeader m_header;
    CSettingsStore& m_settings;
    // The sheet's book owns the pages' windows.
    CGameDataPage* m_pageGame;
    CAddGameDataPage* m_pageExtended;
};

} // namespace talvorn

#pragma once
// One team record of a game header (template 740): name, nation, number,
// year and season, on the dialog's own copy that the caller sets before and
// reads after OK.

#include "dialogs/GameDataForms.h"
#include "widgets/ui/HeaderDialog.h"

#include <vector>

namespace talvorn {

class CTeamDataDialog : public CHeaderDialog {
public:
    static constexpr uint32_t kTemplateId = 740;

    explicit CTeamDataDialog(wxWindow* parent, const CResourceChain& chain = CResourceChain::Program());

    void SetTeam(const CGameTeamInfo& team);
    CGameTeamInfo GetTeam() const;

    std::wstring m_strName;
    int m_nNumber = 0;
    int m_nYear = 0;
    bool m_bSeason = false;
    int m_nNation = 0;

    // The Nation list's items (filled with the controls).
    const std::vector<CListItem>& NationListItems() const { return m_nationItems; }

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void LayOut() override;

    std::vector<CListItem> m_nationItems;
    bool m_listFilled = false;
};

} // namespace talvorn

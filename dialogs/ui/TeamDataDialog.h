#pragma once
// One team record of a game header (template 740): name, nation, number,
// year and season, on the dialog's own copy of the team it is given; Ask()
// gives the edited team after OK.

#include "dialogs/GameDataForms.h"
#include "widgets/ui/HeaderDialog.h"
#include "widgets/ui/ModalAnswer.h"

#include <vector>

namespace talvorn {

class CTeamDataDialog : public CHeaderDialog {
public:
    static constexpr uint32_t kTemplateId = 740;

    CTeamDataDialog(wxWindow* parent, const CGameTeamInfo& team,
                    const CResourceChain& chain = CResourceChain::Program());

    // Runs the dialog; the edited team after OK, none after Cancel.
    std::optional<CGameTeamInfo> Ask()
    {
        return AskModal(*this, [this] { return m_team; });
    }

    // The Nation list's items (filled with the controls).
    const std::vector<CListItem>& NationListItems() const { return m_nationItems; }

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void LayOut() override;

    CGameTeamInfo m_team;
    std::vector<CListItem> m_nationItems;
    bool m_listFilled = false;
};

} // namespace talvorn

#pragma once
// The tournament record of a game header (template 700): title, place, date,
// rounds, type, time, category and the complete box, on its own copy
// `m_event` that the caller sets before and reads after OK.

#include "dialogs/GameDataForms.h"
#include "widgets/ui/HeaderDialog.h"

#include <vector>

namespace talvorn {

class CEventDataDialog : public CHeaderDialog {
public:
    static constexpr uint32_t kTemplateId = 700;

    explicit CEventDataDialog(wxWindow* parent, const CResourceChain& chain = CResourceChain::Program());

    CGameEventInfo m_event;

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void LayOut() override;

    std::vector<CListItem> m_typeItems;
    std::vector<CListItem> m_timeItems;
    bool m_listsFilled = false;
};

} // namespace talvorn

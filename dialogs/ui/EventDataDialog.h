#pragma once
// The tournament record of a game header (template 700): title, place, date,
// rounds, type, time, category and the complete box, on its own copy of the
// record it is given; Ask() gives the edited record after OK.

#include "dialogs/GameDataForms.h"
#include "widgets/ui/HeaderDialog.h"
#include "widgets/ui/ModalAnswer.h"

#include <vector>

namespace talvorn {

class CEventDataDialog : public CHeaderDialog {
public:
    static constexpr uint32_t kTemplateId = 700;

    CEventDataDialog(wxWindow* parent, const CGameEventInfo& event,
                     const CResourceChain& chain = CResourceChain::Program());

    // Runs the dialog; the edited record after OK, none after Cancel.
    std::optional<CGameEventInfo> Ask()
    {
        return AskModal(*this, [this] { return m_event; });
    }

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void LayOut() override;

    CGameEventInfo m_event;
    std::vector<CListItem> m_typeItems;
    std::vector<CListItem> m_timeItems;
    bool m_listsFilled = false;
};

} // namespace talvorn

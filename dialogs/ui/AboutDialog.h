#pragma once
// The about dialog (template 100): the program's icon, its name, version and
// maker from the version resource, the engine and the opening book in use
// and the credits.

#include "dialogs/AboutTexts.h"
#include "widgets/ui/HeaderDialog.h"

namespace talvorn {

class CAboutDialog : public CHeaderDialog {
public:
    static constexpr uint32_t kTemplateId = 100;
    static constexpr uint32_t kProgramIconId = 179;

    // Any of `info`'s texts may be empty.
    CAboutDialog(wxWindow* parent, const CAboutInfo& info, const CResourceChain& chain = CResourceChain::Program());

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;

private:
    void FillTexts();
    void LayOut() override;

    CAboutInfo m_info;
};

} // namespace talvorn

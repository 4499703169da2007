#include "views/ui/EcoStatusBar.h"

#include "databases/eco/EcoNames.h"

namespace talvorn {

void CECOStatusBar::UpdatePane(CCmdUI& ui)
{
    const auto text = GetEcoPaneText(m_game);
    if (!text) {
        ui.Enable(false);
        return;
    }
    ui.SetText(*text);
    ui.Enable(true);
}

} // namespace talvorn

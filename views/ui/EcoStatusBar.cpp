/*
 * Remembers the followed game by address and, at each command update, writes its opening text to
 * the pane or disables the pane.
 */
#include "views/ui/EcoStatusBar.h"

#include "databases/eco/EcoNames.h"
#include "views/GameNotifier.h"

namespace talvorn {

void CECOStatusBar::FollowGame(CGameNotifier* notifier)
{
    m_game = notifier != nullptr ? &notifier->GetGame() : nullptr;
}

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

#include "views/ui/EcoStatusBar.h"

#include "databases/eco/EcoNames.h"
#include "views/GameNotifier.h"

namespace talvorn {

void CECOStatusBar::FollowGame(CGameNotifier* notifier)
{
    m_game = notifier != nullptr ? &notifier->GetGame() : nullptr;
}

void CECOStatusBar::AddNotice(const std::wstring& line)
{
    if (m_notice.empty()) m_noticeOver = GetEcoPaneText(m_game);
    m_notice += (m_notice.empty() ? L"" : L"  ") + line;
    RefreshPane();
}

void CECOStatusBar::UpdatePane(CCmdUI& ui)
{
    const auto text = GetEcoPaneText(m_game);
    if (!m_notice.empty()) {
        if (text == m_noticeOver) {
            ui.SetText(m_notice);
            ui.Enable(true);
            return;
        }
        m_notice.clear();
    }
    if (!text) {
        ui.Enable(false);
        return;
    }
    ui.SetText(*text);
    ui.Enable(true);
}

} // namespace talvorn

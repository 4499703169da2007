#include "app/GameEndAnnouncer.h"

#include "app/FrameModel.h"

namespace talvorn {

void CGameEndAnnouncer::OnResultChanged(CGame& game)
{
    if (!m_enabled) return;
    const bool timeUp = m_isTimeUp && m_isTimeUp();
    const unsigned message = GameEndMessage(game.GetHeader().GetResult(), FactsOfPosition(game.GetCurrentPosition(), timeUp));
    if (message != 0) m_frame.PostMessage(WM_FRAME_ANNOUNCE_GAME_END, message);
}

} // namespace talvorn

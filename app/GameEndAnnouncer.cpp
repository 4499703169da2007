#include "app/GameEndAnnouncer.h"

#include "app/FrameModel.h"

namespace talvorn {
namespace {

// The header's result reason of a game the clock ended: a side's time ran out.
constexpr uint8_t kResultReasonTimeUp = 1;

} // namespace

void CGameEndAnnouncer::OnResultChanged(CGame& game)
{
    if (!m_enabled) return;
    const bool timeUp = game.Header().m_resultReason == kResultReasonTimeUp;
    const unsigned message =
        GameEndMessage(game.GetHeader().GetResult(), FactsOfPosition(game.GetCurrentPosition(), timeUp));
    if (message != 0) m_frame.PostMessage(WM_FRAME_ANNOUNCE_GAME_END, message);
}

} // namespace talvorn

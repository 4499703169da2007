#pragma once
// Hears the frame game's result changes and, when switched on, names how the
// game ended ("Mate", "Draw", ...). The announcement is posted to the frame,
// whose box then opens after the game's notification has returned: a modal
// box inside a listener call would run a nested event loop in the middle of
// the game's change. A win the clock gave (the header's time-up reason) is
// announced as "Time Up!", a draw it gave says that the opponent could not
// have mated.

#include "app/FrameMessages.h"
#include "core/chess/Game.h"
#include "core/chess/GameListeners.h"

namespace talvorn {

// wParam: the string-table number of the announcement.
inline constexpr unsigned WM_FRAME_ANNOUNCE_GAME_END = kAppMessageBase + 0x13;

class CGameEndAnnouncer : public CGameResultListener {
public:
    explicit CGameEndAnnouncer(CMessageTargetHandle frame) : m_frame(frame) { }

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    void OnResultChanged(CGame& game) override;

private:
    CMessageTargetHandle m_frame;
    bool m_enabled = true;
};

} // namespace talvorn

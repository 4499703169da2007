#pragma once
// The rules of the pair of chess clocks without a window: the shown times
// (read by the engine's thread as well), running and stopping, the ticks that
// charge the side to move (down under a time control, up without one), the
// flag fall that loses the game on time (or draws it when the opponent could
// never mate), and the times booked at each move.
// The clock window (views/ui/WinClock) draws it and drives it from its timer
// and the game's notifications.

#include "core/chess/ClockState.h"
#include "core/chess/Game.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace talvorn {

class CClockModel {
public:
    static constexpr int kStartTime = 600000;

    CClockModel();

    int GetTime(int side) const { return m_displayed[side & 1].load(); }
    void SetTime(int side, int milliseconds) { m_displayed[side & 1] = milliseconds; }
    // The increment of the current period; 0 without a time control.
    int GetIncrement() const;
    int GetMovesToGo() const { return m_state.m_movesLeft; }
    bool IsRunning() const { return m_running; }
    const CClockState& State() const { return m_state; }

    // Starts at tick count `now`; a game's result reason (a flag fall) is
    // cleared, since the game goes on.
    void Start(uint32_t now, CGame* game);
    // Whether it was running.
    bool Stop();

    struct Tick {
        int m_side = 0;
        // The shown second of that side changed.
        bool m_secondChanged = false;
        bool m_flagFell = false;
    };
    // Charges the time since the last tick to the side to move; a clock that
    // reaches zero ends the game on time with the result below.
    Tick OnTick(uint32_t now, CGame* game);
    // The result when the flag of `side` falls in the game's current
    // position: a loss, or a draw when the opponent cannot mate by any
    // series of legal moves.
    static GameResult ResultOfFlagFall(const CGame& game, int side);

    // Books the time the side to move used since its last move and returns it.
    int MoveMade();
    void ApplyMoveTime(int milliseconds);
    // The state from the game's header and the times stored at the moves
    // played up to its current position.
    void SetFromGame(const CGame& game);

    // The game's notifications as the clock follows them. Navigation (a new
    // path, or an existing move followed) never changes a running clock: it
    // runs for the game being played, not for the position looked at. A
    // stopped clock shows the times stored up to the position now shown.
    // True when the shown times were set again.
    bool OnNavigated(const CGame& game);
    // A new move is now the game's current move: the mover's time is booked
    // and returned, to be stored at the move. When the clock is not on the
    // mover's side (a running clock after stepping back an odd number of
    // moves) nothing is booked: the clocks are set from the game instead.
    std::optional<int> OnMoveEntered(const CGame& game);

    // The text one clock shows now (the running clock's colon blinks); a
    // stopped clock under a minute shows the tenths a game's reading holds.
    std::wstring ClockText(int side) const;

private:
    void ShowState();

    CClockState m_state;
    std::atomic<int> m_displayed[2] = {kStartTime, kStartTime};
    uint32_t m_lastTick = 0;
    bool m_running = false;
};

} // namespace talvorn

/*
 * Keeps two times for each side: the booked one in the state, which changes when a move is booked
 * or a game is read, and the shown one, which the ticks change in between. The time a move took is
 * the difference between the two. After each booking ShowState copies the booked times over the
 * shown ones, so the next move is measured from there. The shown times are atomic because another
 * thread reads them.
 */
#include "views/ClockModel.h"

#include "core/chess/MatingMaterial.h"
#include "core/chess/MoveNode.h"
#include "views/ClockText.h"

#include <algorithm>
#include <vector>

namespace talvorn {

CClockModel::CClockModel()
{
    // The state starts where the shown clocks do, so a first move before any
    // game was read books no time.
    m_state.m_remaining[0] = m_state.m_remaining[1] = kStartTime;
}

int CClockModel::GetIncrement() const
{
    // The empty case must leave first, since a clamp to an upper bound of -1 would be undefined.
    // An index past the last period keeps that period's increment: with two periods, index 2 reads
    // period 1.
    const CTimeControl& control = m_state.m_timeControl;
    if (control.IsEmpty()) return 0;
    const int index = std::clamp(m_state.m_periodIndex, 0, control.GetSize() - 1);
    return control.GetAt(index).increment;
}

void CClockModel::Start(uint32_t now, CGame* game)
{
    // Without a fresh base the first tick would charge the whole pause to the side to move.
    m_lastTick = now;
    m_running = true;
    if (game != nullptr && game->Header().m_resultReason != 0) {
        CGameHeader header = game->GetHeader();
        header.m_resultReason = 0;
        game->SetHeader(header);
    }
}

bool CClockModel::Stop()
{
    const bool wasRunning = m_running;
    m_running = false;
    return wasRunning;
}

CClockModel::Tick CClockModel::OnTick(uint32_t now, CGame* game)
{
    Tick tick;
    tick.m_side = m_state.m_sideToMove & 1;
    // The unsigned difference survives a wrap of the tick count: from 4294967290 to 10 is 16
    // milliseconds.
    const int elapsed = static_cast<int>(now - m_lastTick);
    m_lastTick = now;
    int old = m_displayed[tick.m_side].load();
    const bool countingDown = !m_state.m_timeControl.IsEmpty();
    int next = countingDown ? old - elapsed : old + elapsed;
    // Only a time below zero is a fall: 40 left and 50 elapsed falls and shows 0, while 40 elapsed
    // shows 0 with the flag still up.
    tick.m_flagFell = next < 0;
    if (tick.m_flagFell) next = 0;
    // The engine reads the clocks too; a time set meanwhile wins over this tick.
    m_displayed[tick.m_side].compare_exchange_strong(old, next);
    tick.m_secondChanged = old / 1000 != next / 1000;
    if (tick.m_flagFell && game != nullptr) game->SetResultAndNotify(ResultOfFlagFall(*game, tick.m_side), 1);
    return tick;
}

GameResult CClockModel::ResultOfFlagFall(const CGame& game, int side)
{
    if (!CanStillMate(game.GetCurrentPosition(), 1 - side)) return GameResult::Draw;
    return side == 0 ? GameResult::BlackWins : GameResult::WhiteWins;
}

int CClockModel::MoveMade()
{
    const int side = m_state.m_sideToMove & 1;
    // Counting up, 65000 shown against 60000 booked is 5000 used. Counting down, 295000 against
    // 300000 gives -5000, so the sign is turned. This must be read before ShowState makes both
    // times equal.
    int used = m_displayed[side].load() - m_state.m_remaining[side];
    if (!m_state.m_timeControl.IsEmpty()) used = -used;
    m_state.ApplyMove(used);
    ShowState();
    return used;
}

void CClockModel::ApplyMoveTime(int milliseconds)
{
    m_state.ApplyMove(milliseconds);
    ShowState();
}

void CClockModel::SetFromGame(const CGame& game)
{
    // The moves played up to the current position, so that going back shows
    // the clocks as they stood there.
    std::vector<const CMoveNode*> played;
    for (int ply = 0; ply < game.GetCurrentPly(); ++ply)
        played.push_back(&game.GetMoveAt(ply));
    m_state.SetFromGame(game.Header(), game.GetStartPosition(), played, -1);
    ShowState();
}

bool CClockModel::OnNavigated(const CGame& game)
{
    if (m_running) return false;
    SetFromGame(game);
    return true;
}

std::optional<int> CClockModel::OnMoveEntered(const CGame& game)
{
    // The move is already on the board, so the mover is the side that is not to move now.
    const int mover = 1 - (game.GetCurrentPosition().GetSideToMove() & 1);
    if (mover == (m_state.m_sideToMove & 1)) return MoveMade();
    SetFromGame(game);
    return std::nullopt;
}

std::wstring CClockModel::ClockText(int side) const
{
    const int time = m_displayed[side & 1].load();
    const bool blink = m_running && side == (m_state.m_sideToMove & 1) && ClockColonOff(time);
    return FormatClockTime(time, blink, !m_running);
}

void CClockModel::ShowState()
{
    m_displayed[0] = m_state.m_remaining[0];
    m_displayed[1] = m_state.m_remaining[1];
}

} // namespace talvorn

/*
 * Runs both chess clocks forward along a game. SetFromGame fixes the starting times and period,
 * then ReplayMove charges each node through ApplyMove and lets a stored clock reading override the
 * result. While m_movesLeft is 0 the period no longer changes.
 */
#include "core/chess/ClockState.h"

#include "core/chess/Annotation.h"
#include "core/chess/GameHeader.h"
#include "core/chess/MoveNode.h"
#include "core/chess/Position.h"

#include <algorithm>

namespace talvorn {

void CClockState::ApplyMove(int timeUsed)
{
    const int side = m_sideToMove & 1;
    if (m_timeControl.IsEmpty()) {
        m_remaining[side] += timeUsed;
    } else {
        const int last = m_timeControl.GetSize() - 1;
        m_periodIndex = std::clamp(m_periodIndex, 0, last);
        // A clock never holds less than nothing: stored move times that add
        // up to more than the time control leave it at zero.
        m_remaining[side] = std::max(m_remaining[side] - timeUsed, 0);
        // The increment comes after the floor at zero: 1000 left, 3000 used and an increment of
        // 2000 leave 2000.
        m_remaining[side] += m_timeControl.GetAt(m_periodIndex).increment;
        if (m_movesLeft != 0) {
            // Only Black's move completes a full move, so both sides finish the last move of a
            // period before its successor's time reaches both clocks.
            if (side == 1) --m_movesLeft;
            if (m_movesLeft == 0) {
                // In the last period the index stays put, so that period's time is added again
                // each time its move count runs out.
                m_periodIndex = std::min(m_periodIndex + 1, last);
                const TimeControlPeriod& period = m_timeControl.GetAt(m_periodIndex);
                m_movesLeft = std::max(period.moves, 0);
                m_remaining[0] += period.time;
                m_remaining[1] += period.time;
            }
        }
    }
    m_sideToMove = side ^ 1;
}

void CClockState::ReplayMove(const CMoveNode& node)
{
    // Taken before ApplyMove, which passes the turn.
    const int mover = m_sideToMove & 1;
    ApplyMove(node.m_annotations.GetMoveTime());
    if (node.m_annotations.HasType(AnnotationClockTime)) m_remaining[mover] = node.m_annotations.GetClockTime();
}

void CClockState::SetFromGame(const CGameHeader& header, const CPosition& start,
                              const std::vector<const CMoveNode*>& path, int n)
{
    m_sideToMove = start.GetSideToMove();
    m_timeControl = header.m_timeControl;
    m_remaining[0] = m_remaining[1] = 0;
    m_periodIndex = 0;
    m_movesLeft = 0;
    if (!m_timeControl.IsEmpty()) {
        m_remaining[0] = header.m_whiteClock;
        m_remaining[1] = header.m_blackClock;
        // The period and the moves left in it follow from the start position's
        // move number also when both clocks are given.
        int movesLeft = 0;
        const int period = FindPeriodForMove(m_timeControl, std::max(start.GetMoveNumber() - 1, 0), movesLeft);
        m_periodIndex = period;
        m_movesLeft = movesLeft;
        // A header clock of 0 counts as not given and gets the period's full time.
        for (int side = 0; side < 2; ++side)
            if (m_remaining[side] == 0) m_remaining[side] = m_timeControl.GetAt(period).time;
    }
    const int played = static_cast<int>(path.size());
    if (n < 0 || n > played) n = played;
    for (int i = 0; i < n; ++i)
        if (path[static_cast<size_t>(i)]) ReplayMove(*path[static_cast<size_t>(i)]);
}

} // namespace talvorn

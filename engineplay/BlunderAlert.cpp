#include "engineplay/BlunderAlert.h"

namespace talvorn {

int CBlunderAlert::MaterialScore(const CPosition& position, int side)
{
    // Indexed by piece kind: none, king, queen, knight, bishop, rook, pawn.
    static constexpr int kValues[8] = {0, 0, 900, 300, 300, 500, 100, 0};
    const PositionSetup setup = position.GetSetup();
    int score = 0;
    for (const uint8_t piece : setup.board) {
        if (piece == 0) continue;
        const int value = kValues[piece & 7];
        score += ((piece & 8) != 0) == (side == 1) ? value : -value;
    }
    return score;
}

void CBlunderAlert::Arm(int previousScore)
{
    m_previousScore = previousScore;
    m_armed = true;
}

bool CBlunderAlert::RanMinimumTime() const
{
    // Unsigned difference: right across the clock's wrap.
    return m_host.GetMilliseconds() - m_host.GetSearchStart() >= kMinimumTime;
}

bool CBlunderAlert::IsBlunderScore(int score) const { return score > m_previousScore + kMargin && score > kLostScore; }

void CBlunderAlert::Raise(ChessMove refutation)
{
    // One alert per armed search: only the thread that disarms raises it.
    if (!m_armed.exchange(false)) return;
    if (m_sink) m_sink(refutation);
}

void CBlunderAlert::OnBestMove(ChessMove best, ChessMove)
{
    const bool forced = m_forcedReply.exchange(false);
    if (!m_enabled || m_host.IsAlertQuiet()) return;
    if (forced && m_armed && m_host.IsThinking() && IsBlunderScore(m_lastScore)) Raise(best);
    m_previousScore = m_lastScore.load();
    // The score of a forced reply is the engine's word on the position as
    // much as a long search's is: the next move is judged against it.
    m_armed = forced || RanMinimumTime();
}

void CBlunderAlert::OnPV(const CPosition&, int, int multiPvIndex, int score, int count, const ChessMove* moves)
{
    if (!m_enabled || m_host.IsAlertQuiet() || multiPvIndex > 1) return;
    m_lastScore = score;
    if (!m_armed || !IsBlunderScore(score) || !RanMinimumTime() || !m_host.IsThinking()) return;
    Raise(count > 0 ? moves[0] : ChessMove());
}

} // namespace talvorn

/*
 * Keeps the lines of a multi-line search ranked, best first, while the engine reports them one at
 * a time. SetPosition must come first, because MergeLine compares each line with the key, move
 * number and side it stores. An accepted line replaces the older report of its first move, pushes
 * later ones down, and the slots are renumbered. Listeners are called only when no useful slot is
 * empty.
 */
#include "engineplay/AnalysisLines.h"

#include "engineplay/EngineChess.h"

#include <algorithm>

namespace talvorn {

CAnalysisLines::CAnalysisLines(int linesWanted, int slots) : m_linesWanted(std::max(linesWanted, 1))
{
    m_slots.resize(static_cast<size_t>(std::max(slots, 0)));
}

void CAnalysisLines::SetPosition(const CPosition& position, int linesWanted)
{
    m_linesWanted = std::max(linesWanted, 1);
    m_slots.resize(static_cast<size_t>(m_linesWanted));
    ChessMove moves[kMaxMoves];
    // A single line needs no move count, so move generation is skipped and 1 stands in.
    m_legalMoveCount = m_linesWanted > 1 ? CollectLegalMoves(position, moves) : 1;
    m_positionKey = position.GetHashKey();
    m_moveNumber = position.GetSetup().moveNumber;
    m_sideToMove = position.GetSideToMove();
}

const CEngineLine* CAnalysisLines::GetLine(int slot) const
{
    return slot >= 0 && slot < GetSlotCount() ? m_slots[static_cast<size_t>(slot)].get() : nullptr;
}

int CAnalysisLines::UsefulSlots() const { return std::min(m_legalMoveCount, GetSlotCount()); }

bool CAnalysisLines::MergeLine(std::unique_ptr<CEngineLine> line)
{
    if (line == nullptr || line->m_moves.empty() || line->m_positionKey != m_positionKey ||
        line->m_moveNumber != m_moveNumber)
        return false;
    const CMoveNode& first = line->m_moves.front();
    if (first.m_piece != 0 && ColourOf(first.m_piece) != m_sideToMove) return false;
    const int index = line->m_index - 1;
    // The engine counts lines from 1. With 5 lines wanted and 3 legal moves, indexes 1 to 3 pass.
    if (index < 0 || index >= std::min(m_linesWanted, m_legalMoveCount)) return false;

    if (index == 0) {
        // A new best line drops lines of another position and deeper lines.
        for (int i = 0; i < UsefulSlots() && m_slots[static_cast<size_t>(i)] != nullptr; ++i) {
            const CEngineLine& held = *m_slots[static_cast<size_t>(i)];
            if (held.m_positionKey != line->m_positionKey || held.m_depth > line->m_depth)
                m_slots[static_cast<size_t>(i)].reset();
        }
    } else {
        // A lower line needs every better slot filled, otherwise the ranking would have a gap.
        for (int i = 0; i < index; ++i)
            if (i >= GetSlotCount() || m_slots[static_cast<size_t>(i)] == nullptr) return false;
    }

    // The same first move in another slot is the line's older report.
    for (int i = 0; i < UsefulSlots(); ++i) {
        const CEngineLine* held = m_slots[static_cast<size_t>(i)].get();
        if (held != nullptr && !held->m_moves.empty() && held->m_moves.front().IsIdentical(first)) {
            // Erasing before inserting lets the remaining lines close up. With A, B, C held, C
            // reported as best gives A, B and then C, A, B; A reported third gives B, C and then
            // B, C, A.
            m_slots.erase(m_slots.begin() + i);
            break;
        }
    }

    // After DeleteLines or an erase the vector may be too short to insert at this index, so it is
    // grown first.
    if (index >= GetSlotCount()) {
        m_slots.resize(static_cast<size_t>(index) + 1);
        m_slots[static_cast<size_t>(index)] = std::move(line);
    } else {
        m_slots.insert(m_slots.begin() + index, std::move(line));
    }
    // Drops a line pushed past the wanted number, or pads with empty slots after an erase.
    m_slots.resize(static_cast<size_t>(m_linesWanted));
    m_lastMerged = index;

    const int useful = UsefulSlots();
    bool complete = true;
    for (int i = 0; i < useful; ++i) {
        CEngineLine* held = m_slots[static_cast<size_t>(i)].get();
        if (held == nullptr)
            complete = false;
        else
            held->m_index = i + 1;
    }
    // The list is copied so that a listener may add or remove listeners during its call without
    // upsetting the loop. One removed meanwhile is still called in this round.
    if (complete)
        for (IAnalysisLinesListener* listener : std::vector(m_listeners))
            listener->OnLinesChanged(*this);
    return true;
}

void CAnalysisLines::DeleteLines() { m_slots.clear(); }

void CAnalysisLines::AddListener(IAnalysisLinesListener* listener)
{
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void CAnalysisLines::RemoveListener(IAnalysisLinesListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

} // namespace talvorn

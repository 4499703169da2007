// Transposition searches in a game's tree: where a position arises, and how
// far another game's moves are found.

#include "core/chess/Game.h"

namespace talvorn {

namespace {

// Returns the first match, with the number of moves played in its line, or a null line. The start
// is tested only for a line without a parent, since a variation's start was already compared in
// the line it leaves.
CGamePathEntry FindPositionInLine(const CPosition& target, const CPosition& start, CMoveLine& line)
{
    if (line.GetParent() == nullptr && start == target) return {&line, 0};
    CPosition position = start;
    for (int i = 0; i < line.GetSize(); ++i) {
        CMoveNode& node = line.GetAt(i);
        // Variations start before the node's own move, so they are searched before it is played
        // and before the break below can end the line.
        for (int v = 0; v < node.GetVariationCount(); ++v) {
            const CGamePathEntry found = FindPositionInLine(target, position, *node.GetVariation(v));
            if (found.line != nullptr) return found;
        }
        if (position.MoveRulesOutTarget(node.GetMove(), target)) break;
        CMoveUndo undo;
        position.MakeMove(node.GetMove(), undo);
        if (position == target) return {&line, i + 1};
    }
    return {nullptr, 0};
}

} // namespace

CGamePathEntry CGame::FindPosition(const CPosition& target)
{
    if (!m_startPosition.CouldReach(target)) return {nullptr, 0};
    return FindPositionInLine(target, m_startPosition, m_mainLine);
}

// Follows the other game's moves up to its current ply and gives a null line as soon as one isn't
// found.
CGamePathEntry CGame::FindMoveSequence(const CGame& other)
{
    CMoveLine* line = &m_mainLine;
    int index = 0;
    const int plies = other.GetCurrentPly();
    for (int ply = 0; ply < plies; ++ply) {
        const CMoveNode& wanted = other.GetMoveAt(ply);
        if (index >= line->GetSize()) return {nullptr, 0};
        CMoveNode& node = line->GetAt(index);
        if (node.IsIdentical(wanted)) {
            ++index;
            continue;
        }
        const int variation = node.FindVariation(wanted.GetMove());
        if (variation < 0) return {nullptr, 0};
        line = node.GetVariation(variation);
        // The variation's first move is the one just matched, so the next is looked for at index
        // 1.
        index = 1;
    }
    return {line, index};
}

} // namespace talvorn

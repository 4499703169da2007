// Move entry: how a move gets into the game at the current position, and
// what becomes of the moves that already follow there.

#include "core/chess/Game.h"

namespace talvorn {

namespace {

// Completes the node from the position before it, plays it and fills its
// check and mate flags (with full evaluation: mate and the draw rules);
// returns the game-result code.
GameResult PlayNode(CPosition& position, CMoveNode& node, bool full)
{
    // The undo record is dropped on return, so the position stays after the move. Callers pass
    // either a scratch copy or the game's own current position.
    CMoveUndo undo;
    return position.PlayMove(node, undo, full);
}

} // namespace

// Expects the position just before line[first] and replays on a copy. The line is cut at the first
// move that is no longer legal: with first 2 and an illegal move at index 4, moves 0 to 3 remain.
// The variations of kept moves are checked the same way.
void ValidateLineFrom(const CPosition& position, CMoveLine& line, int first)
{
    if (first >= line.GetSize()) return;
    CPosition replay = position;
    int i = first;
    for (; i < line.GetSize(); ++i) {
        CMoveNode& node = line.GetAt(i);
        if (!replay.IsLegalMove(node)) break;
        // A variation replaces its node's move, so it is checked before that move is played.
        // Counting down keeps the indexes still to be visited valid when one is removed.
        for (int v = node.GetVariationCount() - 1; v >= 0; --v) {
            CMoveLine& variation = *node.GetVariation(v);
            ValidateLineFrom(replay, variation, 0);
            // An emptied variation has to go, because entering a variation reads its first move
            // without asking for its size.
            if (variation.IsEmpty()) node.RemoveVariation(v);
        }
        // Playing the move again also renews its check and mate flags, which may differ after a
        // changed earlier move.
        PlayNode(replay, node, true);
    }
    line.SetSize(i);
}

// Moves m_currentPosition on before the tree or m_path has changed. The caller must bring both
// into step and then call FinishEntry.
GameResult CGame::PlayNewNode(const ChessMove& move, CMoveNode& node)
{
    node = CMoveNode(move);
    return PlayNode(m_currentPosition, node, true);
}

// Listeners are called synchronously and may look at the game, so the tree, m_path and the current
// position must agree before this runs.
void CGame::FinishEntry(MoveEntryAction kind, int variation, bool unchanged, GameResult result)
{
    NotifyPositionChanged();
    NotifyTreeChanged(kind, variation, unchanged);
    SetResultFromMove(result);
}

// Replaces nothing already entered: the move is appended at the end of a line, followed where it
// already exists, or added as a new variation.
void CGame::EnterMove(const ChessMove& move)
{
    if (IsAtLineEnd())
        OverwriteMove(move);
    else if (!PlayExistingMove(move))
        NewVariation(move);
}

void CGame::EnterMoveWithAction(const ChessMove& move, MoveEntryAction action, int variation, int /*extra*/)
{
    // With no following move there is nothing to replace or choose between, so the action asked
    // for gives way to appending, even when it is Cancelled or Ask.
    if (IsAtLineEnd()) action = MoveEntryAction::Overwrite;
    switch (action) {
    case MoveEntryAction::Cancelled:
    case MoveEntryAction::Ask: return;
    case MoveEntryAction::Overwrite: OverwriteMove(move); return;
    case MoveEntryAction::ReplaceVariation: ReplaceVariation(move, variation); return;
    case MoveEntryAction::ReplaceNext: ReplaceNextMove(move); return;
    case MoveEntryAction::NewMainLine: NewMainLine(move); return;
    case MoveEntryAction::FollowVariation: EnterVariationWithMove(move, variation); return;
    default: NewVariation(move); return;
    }
}

// Looks at the next move first and then at its variations. When neither has the move, it returns
// false with the game unchanged, so the caller can still choose another way.
bool CGame::PlayExistingMove(const ChessMove& move)
{
    if (IsAtLineEnd()) return false;
    const CMoveNode& next = GetNextMove();
    if (next.IsSameMove(move)) {
        // As the move is the same, this only steps forward and keeps the existing node with its
        // annotations and variations.
        ReplaceNextMove(move);
        return true;
    }
    const int variation = next.FindVariation(move);
    if (variation < 0) return false;
    EnterVariationWithMove(move, variation);
    return true;
}

// Everything after the current place in the line is lost: in a line of 10 moves with count 4, the
// size becomes 4, then 5 with the new move.
void CGame::OverwriteMove(const ChessMove& move)
{
    CMoveNode node;
    const GameResult result = PlayNewNode(move, node);
    CGamePathEntry& last = m_path.back();
    if (last.count < last.line->GetSize()) last.line->SetSize(last.count);
    last.line->AppendNode(std::move(node));
    ++last.count;
    FinishEntry(MoveEntryAction::Overwrite, 0, false, result);
}

// Gives line[index] the new node's move, flags and (no) annotations, drops
// its variations, and keeps of the rest of the line what is still legal.
void CGame::ReplaceNodeKeepingRest(CMoveLine& line, int index, CMoveNode&& node, const CPosition& after)
{
    CMoveNode& target = line.GetAt(index);
    target.DeleteVariations();
    target = std::move(node);
    target.DeleteVariations();
    // The position passed in already has the new move played, so checking starts at the move after
    // it.
    ValidateLineFrom(after, line, index + 1);
}

void CGame::ReplaceNextMove(const ChessMove& move)
{
    CMoveNode node;
    const GameResult result = PlayNewNode(move, node);
    CGamePathEntry& last = m_path.back();
    CMoveLine& line = *last.line;
    bool unchanged = false;
    // The new node is used only when the move differs or the line has ended; for the same move it
    // is dropped, and playing it served to advance the position and find the result.
    if (last.count < line.GetSize()) {
        if (line.GetAt(last.count).IsSameMove(move))
            unchanged = true;
        else
            ReplaceNodeKeepingRest(line, last.count, std::move(node), m_currentPosition);
    } else {
        line.AppendNode(std::move(node));
    }
    ++last.count;
    FinishEntry(MoveEntryAction::ReplaceNext, 0, unchanged, result);
}

// At the end of a line the whole entry is finished here and nothing is returned, so the callers
// must stop. Otherwise the position has advanced but m_path has not, and the caller still has to
// push the variation and call FinishEntry.
std::optional<CGame::CVariationEntry> CGame::PlayIntoVariation(const ChessMove& move, int variation)
{
    if (IsAtLineEnd()) {
        OverwriteMove(move);
        return std::nullopt;
    }
    CMoveNode node;
    const GameResult result = PlayNewNode(move, node);
    const CGamePathEntry last = m_path.back();
    return CVariationEntry{*last.line->GetAt(last.count).GetVariation(variation), std::move(node), result};
}

void CGame::EnterVariationWithMove(const ChessMove& move, int variation)
{
    std::optional<CVariationEntry> entry = PlayIntoVariation(move, variation);
    if (!entry) return;
    const bool unchanged = entry->line.GetAt(0).IsSameMove(move);
    if (!unchanged) ReplaceNodeKeepingRest(entry->line, 0, std::move(entry->node), m_currentPosition);
    // The count is 1 because the variation's first move has already been played.
    m_path.push_back({&entry->line, 1});
    FinishEntry(MoveEntryAction::FollowVariation, variation, unchanged, entry->result);
}

// Unlike EnterVariationWithMove, this discards the variation's old moves even when its first move
// is the same.
void CGame::ReplaceVariation(const ChessMove& move, int variation)
{
    std::optional<CVariationEntry> entry = PlayIntoVariation(move, variation);
    if (!entry) return;
    entry->line.RemoveAll();
    entry->line.AppendNode(std::move(entry->node));
    m_path.push_back({&entry->line, 1});
    FinishEntry(MoveEntryAction::ReplaceVariation, variation, false, entry->result);
}

// Needs a following move to attach the variation to, so both callers rule out the end of the line
// first.
GameResult CGame::EnterNewVariation(const ChessMove& move)
{
    CMoveNode node;
    const GameResult result = PlayNewNode(move, node);
    const CGamePathEntry last = m_path.back();
    CMoveLine& line = *last.line->GetAt(last.count).AddVariation(last.line, last.count);
    line.AppendNode(std::move(node));
    m_path.push_back({&line, 1});
    FinishEntry(MoveEntryAction::NewVariation, 0, false, result);
    return result;
}

void CGame::NewVariation(const ChessMove& move)
{
    if (IsAtLineEnd())
        OverwriteMove(move);
    else
        EnterNewVariation(move);
}

// The move is entered as an ordinary variation and then promoted, so listeners hear of a
// NewVariation before the promotion.
void CGame::NewMainLine(const ChessMove& move)
{
    if (IsAtLineEnd()) {
        OverwriteMove(move);
        return;
    }
    const GameResult result = EnterNewVariation(move);
    PromoteLine();
    // The move now continues the line it was entered in; when that is the
    // main line a game-ending move sets the result as any main-line move does.
    SetResultFromMove(result);
}

// Returns the place where the added moves begin: the start of the new variation, or the given
// index when they extend the line. The current position and m_path are not moved.
CGamePathEntry CGame::AddVariationLine(CMoveLine& line, int index, const CMoveLine& moves)
{
    CGamePathEntry answer{&line, index};
    if (index != line.GetSize()) {
        // A variation holds at least one move: nothing to add for no moves.
        if (!moves.IsEmpty()) {
            CMoveLine& variation = *line.GetAt(index).AddVariation(&line, index);
            variation.AppendLine(moves);
            answer = {&variation, 0};
        }
    } else {
        line.AppendLine(moves);
    }
    NotifyChanged();
    return answer;
}

} // namespace talvorn

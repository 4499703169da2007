// The rules' side of move nodes: completing a node's piece and notation
// flags, its check and mate flags, and playing or testing a node.

#include "core/chess/MoveNode.h"
#include "core/chess/Position.h"

namespace talvorn {

void CMoveNode::CompleteMoveInfo(const CPosition& before) { CompleteMoveInfo(before.DescribeMove(GetMove())); }

void CMoveNode::CompleteMoveInfo(const MoveNotationInfo& info)
{
    m_piece = info.piece;
    if (IsNullMove()) return;
    m_promotion = info.promotion;
    m_capture = info.capture;
    m_kingSideCastling = info.kingSideCastling;
    m_queenSideCastling = info.queenSideCastling;
    m_showFromFile = info.showFromFile;
    m_showFromRank = info.showFromRank;
}

GameResult CMoveNode::SetResultFlags(const CPosition& after, bool full)
{
    if (IsNullMove()) return GameResult::Ongoing;
    bool check = false, mate = false;
    GameResult result = GameResult::Ongoing;
    if (full) {
        // The legality test makes and takes back moves: work on a copy.
        CPosition copy(after);
        result = copy.EvaluateResult(true, check, mate);
    } else {
        check = after.IsInCheck();
    }
    m_check = check;
    m_mate = mate;
    return result;
}

GameResult CMoveNode::SetResultFlags(CPosition& after, bool full)
{
    if (IsNullMove()) return GameResult::Ongoing;
    bool check = false, mate = false;
    const GameResult result = after.EvaluateResult(full, check, mate);
    m_check = check;
    m_mate = mate;
    return result;
}

GameResult CPosition::PlayMove(CMoveNode& node, CMoveUndo& undo, bool full)
{
    node.CompleteMoveInfo(*this);
    MakeMove(node.GetMove(), undo);
    return node.SetResultFlags(*this, full);
}

GameResult CPosition::TestMove(CMoveNode& node, bool full)
{
    CMoveUndo undo;
    const GameResult result = PlayMove(node, undo, full);
    UnmakeMove(node.GetMove(), undo);
    return result;
}

void CPosition::UnmakeMove(const CMoveNode& node, const CMoveUndo& undo) { UnmakeMove(node.GetMove(), undo); }

bool CPosition::IsLegalMove(const CMoveNode& node) { return IsLegalMove(node.GetMove()); }

} // namespace talvorn

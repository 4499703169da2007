// Game-ending tests and the notation facts of a move.

#include "core/chess/Position.h"

namespace talvorn {

int CPosition::GetRepetitionCount() const
{
    // Positions with the same side to move, 4, 6, 8 ... plies back within the
    // reversible plies. The 32-bit placement key filters; the 64-bit key with
    // castling rights and en passant confirms.
    const int used = UsedHistory();
    if (used < 4) return 0;
    const uint64_t state = GetStateKey();
    int count = 0;
    for (int back = 4; back <= used; back += 2) {
        const int k = HistoryIndex(back);
        if (m_hashHistory[k] == m_hashKey && m_stateHistory[k] == state) ++count;
    }
    return count;
}

bool CPosition::IsInsufficientMaterial() const
{
    if (m_pieceCount[kPawn] || m_pieceCount[kPawn | kBlack]) return false;
    int pieces = 0;
    for (int colour = 0; colour < 16; colour += 8)
        pieces += m_pieceCount[colour | kQueen] + m_pieceCount[colour | kRook] + m_pieceCount[colour | kBishop] +
            m_pieceCount[colour | kKnight];
    if (pieces == 0) return true;
    const int knights = m_pieceCount[kKnight] + m_pieceCount[kKnight | kBlack];
    const int whiteBishops = m_pieceCount[kBishop], blackBishops = m_pieceCount[kBishop | kBlack];
    if (pieces == 1) return knights == 1 || whiteBishops + blackBishops == 1;
    // Bishops of one colour, all on squares of one colour.
    if (whiteBishops == pieces) return m_bishopColours[0] == pieces || m_bishopColours[1] == pieces;
    if (blackBishops == pieces) return m_bishopColours[2] == pieces || m_bishopColours[3] == pieces;
    return false;
}

bool IsGameOver(CPosition& position)
{
    return position.IsThreefoldRepetition() || position.IsInsufficientMaterial() ||
        position.GetReversiblePlies() >= 100 || !position.SideToMoveHasLegalMove();
}

MoveNotationInfo CPosition::DescribeMove(const ChessMove& move) const { return DescribeMove(move, nullptr, 0); }

MoveNotationInfo CPosition::DescribeMove(const ChessMove& move, const int* attackers, int attackerCount) const
{
    MoveNotationInfo info;
    if (move.IsNull()) {
        info.piece = static_cast<uint8_t>(m_sideToMove * 8 + kPawn);
        return info;
    }
    const int from = move.from & 63, to = move.to & 63;
    const int piece = m_board[from];
    info.piece = static_cast<uint8_t>(piece);
    const int kind = KindOf(piece);
    if (kind == kPawn && (RankOf(to) == 0 || RankOf(to) == 7))
        info.promotion = static_cast<uint8_t>((move.promotion & 7) | (m_sideToMove * 8));
    else
        info.promotion = move.promotion;
    info.capture = m_board[to] != kEmpty || (kind == kPawn && FileOf(from) != FileOf(to));
    if (kind == kKing) {
        info.kingSideCastling = FileOf(to) - FileOf(from) == 2;
        info.queenSideCastling = FileOf(from) - FileOf(to) == 2;
    }
    if ((kind == kQueen || kind == kRook || kind == kBishop || kind == kKnight) && m_pieceCount[piece] > 1) {
        // The other men of the same code that attack the target and may
        // move there: a pinned man has no such move, and short algebraic
        // notation names only legal moves.
        int squares[64];
        if (!attackers) {
            const int found = FindPieces(piece, squares);
            attackerCount = 0;
            for (int i = 0; i < found; ++i)
                if (PieceAttacks(squares[i], to)) squares[attackerCount++] = squares[i];
            attackers = squares;
        }
        bool any = false, sameFile = false, sameRank = false;
        const bool sideToMove = ColourOf(piece) == m_sideToMove;
        for (int i = 0; i < attackerCount; ++i) {
            const int square = attackers[i];
            if (square == from || (sideToMove && !MayMovePieceTo(square, to))) continue;
            any = true;
            if (FileOf(square) == FileOf(from)) sameFile = true;
            if (RankOf(square) == RankOf(from)) sameRank = true;
        }
        if (any) {
            if (!sameFile) {
                info.showFromFile = true;
            } else {
                info.showFromRank = true;
                if (sameRank) info.showFromFile = true;
            }
        }
    }
    return info;
}

GameResult CPosition::EvaluateResult(bool full, bool& check, bool& mate)
{
    mate = false;
    check = IsInCheck();
    if (!full) return GameResult::Ongoing;
    const bool hasMove = SideToMoveHasLegalMove();
    // A mating move ends the game even when it also reaches the hundredth
    // reversible ply or a repetition: mate is checked first.
    if (!hasMove && check) {
        mate = true;
        return m_sideToMove == 1 ? GameResult::WhiteWins : GameResult::BlackWins;
    }
    if (IsThreefoldRepetition() || IsInsufficientMaterial() || m_reversiblePlies >= 100) return GameResult::Draw;
    if (hasMove) return GameResult::Ongoing;
    return GameResult::Draw; // stalemate
}

} // namespace talvorn

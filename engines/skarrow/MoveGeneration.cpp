/*
 * Turns the bitboards and the square array of a SearchBlock into lists of packed moves, and tests
 * a single stored move against the current board. Captures and quiet moves come from two
 * generators that split the moves without overlap, so the second list need only be built once the
 * first is used up. Those two leave the safety of the own king untested except in castling, while
 * the evasion generator filters for it. Helpers and generators write through the list pointer and
 * return the new end, which lets calls be chained. Squares run from a1 = 0 to h8 = 63; White's men
 * are positive on the board, Black's negative.
 */
#include "engines/skarrow/MoveGeneration.h"

#include <cstdlib>

namespace skarrow {

namespace {

int AbsoluteKind(const SearchBlock& block, int square) { return std::abs(block.board[square]); }

// Any kind not named gets the king's table, so callers pass only kKnight to kKing. Occupancy
// matters to the three sliders alone.
Bitboard PieceAttacks(int kind, int square, Bitboard occupancy)
{
    switch (kind) {
    case kKnight: return g_tables.knightAttacks[square];
    case kBishop: return BishopAttacks(square, occupancy);
    case kRook: return RookAttacks(square, occupancy);
    case kQueen: return QueenAttacks(square, occupancy);
    default: return g_tables.kingAttacks[square];
    }
}

// Moves of the men of one kind onto `targets`, in the side's order.
SearchMove* AddPieceMoves(const SearchBlock& block, int side, int kind, Bitboard men, Bitboard targets,
                          SearchMove* list)
{
    const Bitboard occupancy = Occupancy(block);
    while (men) {
        const int from = PopSquare(men, side);
        Bitboard to = PieceAttacks(kind, from, occupancy) & targets;
        while (to) {
            // An empty square gives captured kind 0, so this loop serves captures and quiet moves
            // alike.
            const int square = PopSquare(to, side);
            *list++ = MakeSearchMove(from, square, kind, AbsoluteKind(block, square));
        }
    }
    return list;
}

// Pawn shifts by side: one step forward, and the two capture diagonals in
// generation order (White +7 then +9, Black -9 then -7).
Bitboard PushForward(Bitboard set, int side) { return side == kWhite ? set << 8 : set >> 8; }
int ForwardStep(int side) { return side == kWhite ? 8 : -8; }
Bitboard CaptureShift(Bitboard pawns, int side, int diagonal)
{
    // The edge file is masked off before the shift so that no pawn wraps round the board: a2 (8) +
    // 7 would be 15, h2, and h2 (15) + 9 would be 24, a4.
    if (side == kWhite) return diagonal == 0 ? (pawns & g_tables.notAFile) << 7 : (pawns & g_tables.notHFile) << 9;
    return diagonal == 0 ? (pawns & g_tables.notAFile) >> 9 : (pawns & g_tables.notHFile) >> 7;
}
// Must agree with CaptureShift, because callers subtract this step from the landing square to find
// the pawn: White landing on d5 (35) by diagonal 0 came from 35 - 7 = 28, e4.
int CaptureStep(int side, int diagonal)
{
    if (side == kWhite) return diagonal == 0 ? 7 : 9;
    return diagonal == 0 ? -9 : -7;
}

// Evasions list all four kinds together; otherwise the queen comes from GenCaptureMoves and the
// other three from GenQuietMoves.
constexpr int kAllPromotions[4] = {kQueen, kRook, kBishop, kKnight};
constexpr int kUnderPromotions[3] = {kRook, kBishop, kKnight};

SearchMove* AddPromotions(SearchMove* list, int from, int to, int captured, const int* kinds, int count)
{
    for (int i = 0; i < count; ++i)
        *list++ = MakeSearchMove(from, to, kPawn, captured, kinds[i]);
    return list;
}

Bitboard EnPassantMask(const SearchBlock& block, int ply)
{
    // Zero can mean "no square" because a1 is not a square that a double step passes over.
    const int square = block.plyState[ply].enPassant;
    return square ? SquareMask(square) : 0;
}

SearchMove* AddCastling(const SearchBlock& block, int ply, int side, SearchMove* list)
{
    const int state = block.plyState[ply].castling[side];
    // The early return matters for negative states: -1, for example, has every bit set and would
    // pass both flag tests below.
    if (state <= 0) return list;
    const int other = side ^ 1;
    const int e = side == kWhite ? 4 : 60;
    const Bitboard occupancy = Occupancy(block);
    // The king may not castle out of, through or into check, so its start, middle and landing
    // squares are tested: 4, 5 and 6 for White.
    if ((state & kCastleKingSide) && !(occupancy & g_tables.castleKingSideEmpty[side]) &&
        !IsSquareAttacked(block, e, other) && !IsSquareAttacked(block, e + 1, other) &&
        !IsSquareAttacked(block, e + 2, other))
        *list++ = MakeSearchMove(e, e + 2, kKing);
    // The king does not cross the b-file square, so an attack on that square is no obstacle and is
    // not tested.
    if ((state & kCastleQueenSide) && !(occupancy & g_tables.castleQueenSideEmpty[side]) &&
        !IsSquareAttacked(block, e, other) && !IsSquareAttacked(block, e - 1, other) &&
        !IsSquareAttacked(block, e - 2, other))
        *list++ = MakeSearchMove(e, e - 2, kKing);
    return list;
}

// Plays the move, looks at the king and takes the move back, which is why the block can not be
// const here or in GenEvasionMoves.
bool LeavesKingAttacked(SearchBlock& block, int ply, int side, SearchMove move)
{
    PlayMove(block, ply, move, side);
    const bool attacked = KingAttacked(block, side);
    TakeBackMove(block, ply, move, side);
    return attacked;
}

} // namespace

SearchMove* GenCaptureMoves(const SearchBlock& block, int ply, int side, SearchMove* list)
{
    const int other = side ^ 1;
    const Bitboard enemy = block.pieces[other][0];
    for (int kind = kKnight; kind <= kKing; ++kind)
        list = AddPieceMoves(block, side, kind, block.pieces[side][kind], enemy, list);

    const Bitboard pawns = block.pieces[side][kPawn];
    const Bitboard empty = ~Occupancy(block);
    // Only pushes onto the last rank belong to this list; the others are left to GenQuietMoves.
    Bitboard pushes = PushForward(pawns, side) & empty & g_tables.promotionRank[side];
    while (pushes) {
        const int to = PopSquare(pushes, kBlack);
        *list++ = MakeSearchMove(to - ForwardStep(side), to, kPawn, 0, kQueen);
    }
    const Bitboard targets = enemy | EnPassantMask(block, ply);
    for (int diagonal = 0; diagonal < 2; ++diagonal) {
        Bitboard to = CaptureShift(pawns, side, diagonal) & targets;
        while (to) {
            const int square = PopSquare(to, side);
            const int from = square - CaptureStep(side, diagonal);
            // An empty landing square can only be the en passant one, so the man taken is a pawn:
            // White's e5 (36) takes on d6 (43), where the board holds 0.
            const int captured = block.board[square] ? AbsoluteKind(block, square) : kPawn;
            const int promotion = (g_tables.promotionRank[side] & SquareMask(square)) ? kQueen : 0;
            *list++ = MakeSearchMove(from, square, kPawn, captured, promotion);
        }
    }
    return list;
}

SearchMove* GenQuietMoves(const SearchBlock& block, int ply, int side, SearchMove* list)
{
    list = AddCastling(block, ply, side, list);
    const Bitboard empty = ~Occupancy(block);
    for (int kind = kKnight; kind <= kKing; ++kind)
        list = AddPieceMoves(block, side, kind, block.pieces[side][kind], empty, list);

    const Bitboard pawns = block.pieces[side][kPawn];
    const int step = ForwardStep(side);
    // Masking with the empty squares after each step keeps a pawn from jumping over a man: from e2
    // (12) both 20 and 28 must be free.
    Bitboard doubles = PushForward(PushForward(pawns & g_tables.secondRank[side], side) & empty, side) & empty;
    while (doubles) {
        const int to = PopSquare(doubles, side);
        *list++ = MakeSearchMove(to - 2 * step, to, kPawn);
    }
    Bitboard singles = PushForward(pawns, side) & empty;
    while (singles) {
        const int to = PopSquare(singles, side);
        // GenCaptureMoves has the queen for this push, so adding her here would list the move
        // twice.
        if (g_tables.promotionRank[side] & SquareMask(to))
            list = AddPromotions(list, to - step, to, 0, kUnderPromotions, 3);
        else
            *list++ = MakeSearchMove(to - step, to, kPawn);
    }
    // Shifting the promotion rank in the other side's direction gives the rank just before it, so
    // only pawns one step from promotion enter the capture loop.
    const Bitboard seventh = pawns & PushForward(g_tables.promotionRank[side], side ^ 1);
    const Bitboard targets = block.pieces[side ^ 1][0] & g_tables.promotionRank[side];
    for (int diagonal = 0; diagonal < 2; ++diagonal) {
        Bitboard to = CaptureShift(seventh, side, diagonal) & targets;
        while (to) {
            const int square = PopSquare(to, side);
            list = AddPromotions(list, square - CaptureStep(side, diagonal), square, AbsoluteKind(block, square),
                                 kUnderPromotions, 3);
        }
    }
    return list;
}

SearchMove* GenEvasionMoves(SearchBlock& block, int ply, int side, SearchMove* list)
{
    const int other = side ^ 1;
    const int king = block.kingSquare[side];
    const Bitboard checkers = SquareAttackers(block, king) & block.pieces[other][0];
    const int count = BitCount(checkers);

    // Direction from each sliding checker to the king. Zero stays for pawns and knights, which bar
    // no square beyond the king.
    int checkingDirection[2] = {0, 0};
    Bitboard rest = checkers;
    for (int i = 0; i < 2 && rest; ++i) {
        const int checker = LowestBit(rest);
        rest &= rest - 1;
        const int kind = AbsoluteKind(block, checker);
        if (kind != kPawn && kind != kKnight) checkingDirection[i] = g_tables.direction[checker][king];
    }
    Bitboard targets = 0;
    int checker = 64;
    if (count == 1) {
        checker = LowestBit(checkers);
        // A lone checker can be taken or its line blocked, so other men have no use for squares
        // outside this set, en passant apart.
        targets = SquareMask(checker) | g_tables.between[checker][king];
    }

    Bitboard kingTargets = g_tables.kingAttacks[king] & ~block.pieces[side][0];
    while (kingTargets) {
        const int to = PopSquare(kingTargets, side);
        if (IsSquareAttacked(block, to, other)) continue;
        const int step = g_tables.direction[king][to];
        // The king still stands on its square during the attack test and shields what lies behind
        // it. With a rook on e8 checking a king on e4, the step to e3 has the same direction as
        // the check and is dropped here; a step towards the rook has the opposite one and passes.
        if (step != 0 && (step == checkingDirection[0] || step == checkingDirection[1])) continue;
        *list++ = MakeSearchMove(king, to, kKing, AbsoluteKind(block, to));
    }
    // With two checkers one move of another man can not stop both, so the king moves are the whole
    // list.
    if (count != 1) return list;

    for (int kind = kKnight; kind <= kQueen; ++kind) {
        Bitboard men = block.pieces[side][kind];
        Bitboard free = 0;
        while (men) {
            const int from = PopSquare(men, side);
            // A pinned man can not help: reaching a target square would take it off the line it
            // shields.
            if (!IsPinnedOnKing(block, side, from)) free |= SquareMask(from);
        }
        list = AddPieceMoves(block, side, kind, free, targets, list);
    }

    Bitboard pawns = 0;
    for (Bitboard all = block.pieces[side][kPawn]; all;) {
        const int from = PopSquare(all, side);
        if (!IsPinnedOnKing(block, side, from)) pawns |= SquareMask(from);
    }
    const Bitboard empty = ~Occupancy(block);
    const int step = ForwardStep(side);
    // Only the landing square has to meet the check; the square passed over need only be empty.
    Bitboard doubles =
        PushForward(PushForward(pawns & g_tables.secondRank[side], side) & empty, side) & empty & targets;
    while (doubles) {
        const int to = PopSquare(doubles, side);
        *list++ = MakeSearchMove(to - 2 * step, to, kPawn);
    }
    Bitboard singles = PushForward(pawns, side) & empty & targets;
    while (singles) {
        const int to = PopSquare(singles, side);
        if (g_tables.promotionRank[side] & SquareMask(to))
            list = AddPromotions(list, to - step, to, 0, kAllPromotions, 4);
        else
            *list++ = MakeSearchMove(to - step, to, kPawn);
    }
    Bitboard captureTargets = targets & block.pieces[other][0];
    const int enPassant = block.plyState[ply].enPassant;
    // En passant can answer a check in two ways: the pawn lands on the checking line, or the man
    // taken is the checker. In the second case it stands one step behind the target: for White and
    // d6 (43), 43 - 8 = 35, d5.
    if (enPassant && ((targets & SquareMask(enPassant)) || enPassant - step == checker))
        captureTargets |= SquareMask(enPassant);
    for (int diagonal = 0; diagonal < 2; ++diagonal) {
        Bitboard to = CaptureShift(pawns, side, diagonal) & captureTargets;
        while (to) {
            const int square = PopSquare(to, side);
            const int from = square - CaptureStep(side, diagonal);
            if (g_tables.promotionRank[side] & SquareMask(square)) {
                list = AddPromotions(list, from, square, AbsoluteKind(block, square), kAllPromotions, 4);
            } else if (block.board[square] == 0) {
                // En passant removes two men from one rank: only playing it
                // shows whether the king is then open along that rank.
                const SearchMove move = MakeSearchMove(from, square, kPawn, kPawn);
                if (!LeavesKingAttacked(block, ply, side, move)) *list++ = move;
            } else {
                *list++ = MakeSearchMove(from, square, kPawn, AbsoluteKind(block, square));
            }
        }
    }
    return list;
}

SearchMove* GenCheckingMoves(const SearchBlock& block, int ply, int side, SearchMove* list)
{
    (void)ply;
    const int other = side ^ 1;
    const int king = block.kingSquare[other];
    const Bitboard occupancy = Occupancy(block);
    const Bitboard empty = ~occupancy;
    const Bitboard* own = block.pieces[side];
    // Checking squares are found by looking outward from the enemy king: a man attacks the king
    // from the squares that the same kind of man would attack from the king's square.
    const Bitboard knightChecks = g_tables.knightAttacks[king] & empty;
    const Bitboard bishopLines = BishopAttacks(king, occupancy);
    const Bitboard rookLines = RookAttacks(king, occupancy);

    // Direct checks.
    list = AddPieceMoves(block, side, kKnight, own[kKnight], knightChecks, list);
    list = AddPieceMoves(block, side, kBishop, own[kBishop], bishopLines & empty, list);
    list = AddPieceMoves(block, side, kRook, own[kRook], rookLines & empty, list);
    list = AddPieceMoves(block, side, kQueen, own[kQueen], (bishopLines | rookLines) & empty, list);
    const int step = ForwardStep(side);
    // The pawn table is read for the other side because pawn attacks have a direction. These
    // squares lie one rank short of the king, so they are never on the promotion rank and the push
    // needs no promotion kind.
    const Bitboard pawnChecks = g_tables.pawnAttacks[other][king] & empty;
    Bitboard pushes = PushForward(own[kPawn], side) & pawnChecks;
    while (pushes) {
        const int to = PopSquare(pushes, side);
        *list++ = MakeSearchMove(to - step, to, kPawn);
    }

    // Blockers whose leaving opens a line of an own slider onto the king.
    auto revealing = [&](bool diagonal, Bitboard candidates) -> Bitboard {
        const Bitboard lines = diagonal ? bishopLines : rookLines;
        Bitboard blockers = lines & candidates;
        if (!blockers) return 0;
        const Bitboard sliders = own[0] & (diagonal ? block.bishopsQueens : block.rooksQueens);
        // Lifts all blockers at once and looks again from the king. With a king on e8, an own
        // knight on e4 and an own rook on e1, the line first ends on e4 and now reaches e1.
        const Bitboard opened =
            (diagonal ? BishopAttacks(king, occupancy & ~blockers) : RookAttacks(king, occupancy & ~blockers)) &
            sliders;
        Bitboard kept = 0;
        while (blockers) {
            const int square = LowestBit(blockers);
            blockers &= blockers - 1;
            const int d = DirectionIndex(g_tables.direction[king][square]);
            // The slider may have come into view behind a different blocker, so a man is kept only
            // if an opened slider lies on its own ray.
            if (opened & g_tables.rays[d][king]) kept |= SquareMask(square);
        }
        return kept;
    };
    auto pawnPushes = [&](Bitboard pawns) {
        // Pushes that check directly are in the list already and would be doubled here.
        Bitboard to = PushForward(pawns, side) & empty & ~pawnChecks;
        while (to) {
            const int square = PopSquare(to, side);
            const int promotion = (g_tables.promotionRank[side] & SquareMask(square)) ? kQueen : 0;
            *list++ = MakeSearchMove(square - step, square, kPawn, 0, promotion);
        }
    };

    // Bishops and queens are no candidates, since on an open diagonal they would already attack
    // the king. The kinds taken here leave the diagonal with any move listed for them.
    const Bitboard diagonalBlockers = revealing(true, own[kPawn] | own[kKnight] | own[kRook]);
    if (diagonalBlockers) {
        list = AddPieceMoves(block, side, kKnight, own[kKnight] & diagonalBlockers, empty & ~knightChecks, list);
        list = AddPieceMoves(block, side, kRook, own[kRook] & diagonalBlockers, empty & ~rookLines, list);
        pawnPushes(own[kPawn] & diagonalBlockers);
    }
    // Pawns count only on the king's rank, because a push along the king's file leaves that line
    // closed.
    const Bitboard straightBlockers =
        revealing(false, own[kKnight] | own[kBishop] | (own[kPawn] & g_tables.rankMask[RankOf(king)]));
    if (straightBlockers) {
        list = AddPieceMoves(block, side, kKnight, own[kKnight] & straightBlockers, empty & ~knightChecks, list);
        list = AddPieceMoves(block, side, kBishop, own[kBishop] & straightBlockers, empty & ~bishopLines, list);
        pawnPushes(own[kPawn] & straightBlockers);
    }
    return list;
}

// Tests a move remembered from elsewhere against this position. It measures the path of pawn moves
// and castling, but relies on the move having been generated for its kind where knights, sliders
// and plain king steps are concerned. Except in castling, it does not ask whether the own king is
// left attacked.
bool IsPlausibleMove(const SearchBlock& block, int ply, int side, SearchMove move)
{
    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    const int kind = MoveKind(move);
    const int captured = MoveCaptured(move);
    const int sign = side == kWhite ? 1 : -1;
    if (kind == kNoKind || kind > kKing || block.board[from] != sign * kind) return false;
    // The target must be empty or hold an enemy man of the captured kind.
    const int target = block.board[to];
    // A quiet move must find its target empty, and a capture must find the very kind it recorded;
    // an own man makes the product positive and fails.
    const bool targetMatches = target * sign <= 0 && captured == std::abs(target) && captured != kKing;
    const Bitboard occupancy = Occupancy(block);

    switch (kind) {
    case kPawn: {
        const int step = ForwardStep(side);
        const int delta = to - from;
        const bool onPromotionRank = (g_tables.promotionRank[side] & SquareMask(to)) != 0;
        const int promotion = MovePromotion(move);
        // A promotion kind from knight to queen is required on the last rank, and the next test
        // rejects any on other ranks.
        if (onPromotionRank != (promotion >= kKnight && promotion <= kQueen)) return false;
        if (!onPromotionRank && promotion) return false;
        if (delta == step) return target == 0 && captured == 0;
        if (delta == 2 * step)
            return (g_tables.secondRank[side] & SquareMask(from)) && target == 0 && block.board[from + step] == 0 &&
                captured == 0;
        // The file gap catches steps that wrap: a2 (8) to h2 (15) has the right delta of 7 but a
        // gap of 7 files.
        const int fileGap = std::abs(FileOf(to) - FileOf(from));
        if (fileGap != 1 || (delta != step - 1 && delta != step + 1)) return false;
        if (captured == 0) return false;
        // En passant also needs the enemy pawn to be one step behind the target now.
        if (target == 0)
            return captured == kPawn && to == block.plyState[ply].enPassant && block.board[to - step] == -sign * kPawn;
        return targetMatches;
    }
    case kKnight: return targetMatches;
    case kKing: {
        // A difference of two squares marks castling, as no ordinary king step has it. The
        // conditions repeat those of AddCastling.
        if (to - from == 2 || from - to == 2) {
            const int state = block.plyState[ply].castling[side];
            if (state <= 0 || captured) return false;
            const int e = side == kWhite ? 4 : 60;
            if (from != e) return false;
            const Bitboard enemy = block.pieces[side ^ 1][0];
            if (to == e - 2) {
                if (!(state & kCastleQueenSide) || (occupancy & g_tables.castleQueenSideEmpty[side])) return false;
                for (int square = e - 2; square <= e; ++square)
                    if (SquareAttackers(block, square) & enemy) return false;
                return true;
            }
            if (!(state & kCastleKingSide) || (occupancy & g_tables.castleKingSideEmpty[side])) return false;
            for (int square = e; square <= e + 2; ++square)
                if (SquareAttackers(block, square) & enemy) return false;
            return true;
        }
        return targetMatches;
    }
    default: return (occupancy & g_tables.between[from][to]) == 0 && targetMatches;
    }
}

} // namespace skarrow

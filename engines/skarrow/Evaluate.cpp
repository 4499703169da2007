/*
 * Scores a position for the side to move. Evaluate gathers White-positive middlegame and endgame
 * sums in block.eval, blends them by the units left on the board and lets FinalScale pull the
 * result towards a draw; the sign is turned to the side to move at the returns. Pawnless endings
 * and scores well outside the alpha-beta window leave early. The order of calls matters, because
 * later terms read what earlier ones leave in block.eval.
 */
#include "engines/skarrow/Evaluation.h"

#include "engines/skarrow/EngineGlobals.h"
#include "engines/skarrow/EvalTables.h"

#include <algorithm>
#include <cstdlib>

namespace skarrow {

namespace {

// Units of both sides at which only the middlegame sum counts. Evaluate caps the phase here, as
// more would give the endgame a negative weight.
constexpr int kPhaseMax = 62;

void Add(SearchBlock& block, int side, int middlegame, int endgame)
{
    block.eval.middlegame += SideSign(side) * middlegame;
    block.eval.endgame += SideSign(side) * endgame;
}

bool HasAttackPotential(const SearchBlock& block, int side)
{
    const int units = block.pieceCount[side][0];
    return (block.pieceCount[side][kQueen] > 0 && units > 13) || (block.pieceCount[side][kRook] > 1 && units > 15);
}

// A weighted mean: sums of 100 and 40 at phase 31 give (3100 + 1240) / 62 = 70.
int Blend(const SearchBlock& block, int phase)
{
    return (block.eval.middlegame * phase + block.eval.endgame * (kPhaseMax - phase)) / kPhaseMax;
}

bool OnEdge(int square)
{
    return FileOf(square) == 0 || FileOf(square) == 7 || RankOf(square) == 0 || RankOf(square) == 7;
}

int ClampIndex(int value) { return std::clamp(value, 0, 8); }

} // namespace

// An all-ones key marks a mobility entry as not computed. Bishops have two entries per square, and
// both must be reset.
void InvalidateEvalCaches(SearchBlock& block)
{
    block.eval.pawnEntryValid = false;
    for (int square = 0; square < 64; ++square) {
        block.eval.knightMobility[square].key = ~Bitboard{0};
        block.eval.bishopMobility[square][0].key = ~Bitboard{0};
        block.eval.bishopMobility[square][1].key = ~Bitboard{0};
        block.eval.rookMobility[square].key = ~Bitboard{0};
    }
}

// Adds up weakness over the king's file and its neighbours, higher being worse. A white king on g
// behind f2, g2 and h2, facing f7, g7 and h7, gets 0; without the g2 pawn it gets 4. The sum can
// pass 15, so EvaluateKing caps it before indexing.
int KingShelter(const SearchBlock& block, int file, int side)
{
    static constexpr int kOpenFile[8] = {6, 5, 4, 4, 4, 4, 5, 6};
    static constexpr int kNoOwnPawn[8] = {4, 4, 3, 3, 3, 3, 4, 4};
    const int other = side ^ 1;
    int weakness = 0;
    for (int f = std::max(file - 1, 0); f <= std::min(file + 1, 7); ++f) {
        const Bitboard own = block.pieces[side][kPawn] & g_tables.fileMask[f];
        const Bitboard enemy = block.pieces[other][kPawn] & g_tables.fileMask[f];
        if (!own && !enemy) {
            weakness += kOpenFile[f];
            continue;
        }
        if (enemy) {
            // The enemy pawn nearest to the side's first rank.
            const int nearest = side == kWhite ? LowestBit(enemy) : HighestBit(enemy);
            const int rank = RelativeRank(side, nearest);
            weakness += rank == 2 ? 3 : rank == 3 ? 2 : rank == 4 ? 1 : 0;
        } else {
            // Files without pawns were handled above, so an own pawn stands here with no enemy
            // pawn on its file. Half the value applies: 4 / 2 = 2 on g, 3 / 2 = 1 on f.
            weakness += kNoOwnPawn[f] / 2;
        }
        if (own) {
            const Bitboard second = g_tables.rankMask[side == kWhite ? 1 : 6];
            const Bitboard third = g_tables.rankMask[side == kWhite ? 2 : 5];
            weakness += (own & second) ? 0 : (own & third) ? 1 : 2;
        } else {
            weakness += kNoOwnPawn[f];
        }
    }
    return weakness;
}

void EvaluateDevelopment(SearchBlock& block, int ply, int side)
{
    const int other = side ^ 1;
    // Reads the board as if the side were White: the square is mirrored for Black, and the sign
    // makes the side's own pieces positive.
    auto at = [&](int whiteSquare) { return block.board[RelativeSquare(side, whiteSquare)] * SideSign(side); };
    const int e4 = SquareOf(4, 3), d4 = SquareOf(3, 3), c2 = SquareOf(2, 1), c3 = SquareOf(2, 2);
    int penalty = 0;
    if (at(e4) != kPawn && at(d4) == kPawn && at(c2) == kPawn && (at(c3) == kKnight || at(c3) == kBishop))
        penalty += 12;
    // Castling is compared with the state at ply 1 and skipped if no right existed there. Against
    // a queen, unchanged rights or none left cost 60, one of two lost costs 30, and a negative
    // state costs nothing.
    const int root = block.plyState[1].castling[side];
    if (root > 0) {
        const int now = block.plyState[ply].castling[side];
        const int u = block.pieceCount[other][kQueen] > 0 ? 3 : 1;
        if (now == root || now == 0)
            penalty += 20 * u;
        else if (now > 0)
            penalty += 10 * u;
    }
    if (at(SquareOf(1, 0)) == kKnight && at(SquareOf(0, 0)) == kRook) penalty += 12;
    if (at(SquareOf(6, 0)) == kKnight && at(SquareOf(7, 0)) == kRook) penalty += 12;
    block.eval.middlegame -= SideSign(side) * penalty;
}

// King danger counts only against an enemy with attack potential, which needs more than 13 units.
// Evaluate returns earlier when such a position has no pawns, so EvaluatePawnStructure has run
// before pawnEntry.shelter is read.
void EvaluateKing(SearchBlock& block, int ply, int side)
{
    const int other = side ^ 1;
    const int king = block.kingSquare[side];
    int endgame = 0;
    const Bitboard pawns = block.pieces[0][kPawn] | block.pieces[1][kPawn];
    if (pawns) {
        // Pawns of both colours choose the table: with pawns on both wings the king belongs in the
        // centre, otherwise on the wing where they remain.
        const bool kingSide = (pawns & g_tables.filesEToH) != 0;
        const bool queenSide = (pawns & g_tables.filesAToD) != 0;
        const int square = RelativeSquare(side, king);
        endgame = kingSide && queenSide ? g_eval.kingCentre[square]
            : kingSide                  ? g_eval.kingKingSide[square]
                                        : g_eval.kingQueenSide[square];
    }
    int middlegame = 0;
    if (block.eval.attackPotential[other]) {
        if (g_sacrificePattern && side == g_rootSide && FileOf(king) >= 4 && !(pawns & g_tables.fileMask[7]) &&
            block.pieceCount[other][kRook] > 0 && block.pieceCount[other][kQueen] > 0)
            middlegame -= 600;
        const uint8_t* shelter = block.eval.pawnEntry.shelter[side]; // b, d, e, g
        const int castling = block.plyState[ply].castling[side];
        int weakness;
        if (castling > 0) {
            // A start value that the rights below replace. Each right offers the better of the
            // castled shelter and the one on e, and the floor of 3 charges for not having castled:
            // g = 1 and e = 6 give 1, raised to 3.
            weakness = 255;
            if (castling & kCastleKingSide) weakness = std::min<int>(weakness, std::min(shelter[3], shelter[2]));
            if (castling & kCastleQueenSide) weakness = std::min<int>(weakness, std::min(shelter[0], shelter[2]));
            weakness = std::max(weakness, 3);
        } else {
            const int file = FileOf(king);
            weakness = file <= 2 ? shelter[0] : file == 3 ? shelter[1] : file == 4 ? shelter[2] : shelter[3];
        }
        const int tropism = std::clamp(block.eval.tropism[other], 0, 15);
        middlegame -= g_eval.kingSafety[std::min(weakness, 15)][tropism];
    }
    Add(block, side, middlegame, endgame);
}

// Rewards a weak king near the edge, or near a corner of the bishop's colour against bishop and
// knight. Neither table needs mirroring for Black: mateEdge is symmetrical and bishopKnight goes
// by the real corners.
void EvaluateMate(SearchBlock& block, int strongSide)
{
    const int weak = strongSide ^ 1;
    const int weakKing = block.kingSquare[weak];
    int value;
    if (block.pieceCount[weak][0] == 0 && block.pieceCount[strongSide][0] == 6 &&
        block.pieceCount[strongSide][kBishop] == 1 && block.pieceCount[strongSide][kKnight] == 1) {
        const int bishop = LowestBit(block.pieces[strongSide][kBishop]);
        const bool dark = (g_eval.darkSquares & SquareMask(bishop)) != 0;
        value = g_eval.bishopKnight[dark ? 0 : 1][weakKing];
    } else {
        // The strong king should be close: two steps away adds 10, seven steps away takes off 40.
        value = g_eval.mateEdge[weakKing] + 10 * (3 - KingDistance(block.kingSquare[strongSide], weakKing));
    }
    Add(block, strongSide, value, value);
}

// Judges whether a side has winning chances; on false, Evaluate clears its canWin bit. The hard
// case is a rook pawn with at most a bishop, decided at the promotion corner.
bool CanWin(const SearchBlock& block, int side)
{
    const int other = side ^ 1;
    const int units = block.pieceCount[side][0];
    const int enemyUnits = block.pieceCount[other][0];
    const Bitboard pawns = block.pieces[side][kPawn];
    if (!pawns) {
        if (units < 4) return false;
        if (units - enemyUnits < 4 && !OnEdge(block.kingSquare[other])) return false;
        if (units == 6 && block.minorCount[side] == 2) {
            // Of two minors against one, only two bishops against a knight count as winning.
            if (enemyUnits == 3 && block.minorCount[other] == 1 && block.pieceCount[other][kPawn] == 0)
                return !(block.pieceCount[side][kKnight] > 0 || block.pieceCount[other][kBishop] > 0);
            if (block.pieceCount[side][kKnight] == 2) return block.pieceCount[other][kPawn] > 0 || enemyUnits > 0;
        }
        return true;
    }
    const Bitboard rookFiles = g_tables.fileMask[0] | g_tables.fileMask[7];
    if ((pawns & ~rookFiles) || units > 3) return true;
    if (block.pieceCount[side][kKnight] > 0) return true;
    const bool bothRookFiles = (pawns & g_tables.fileMask[0]) && (pawns & g_tables.fileMask[7]);
    if (bothRookFiles) return true;
    const int promotionRank = side == kWhite ? 7 : 0;
    const int file = (pawns & g_tables.fileMask[0]) ? 0 : 7;
    const int corner = SquareOf(file, promotionRank);
    if (block.pieceCount[side][kBishop] > 0) {
        if (enemyUnits > 0) return true;
        const int bishop = LowestBit(block.pieces[side][kBishop]);
        const bool bishopDark = (g_eval.darkSquares & SquareMask(bishop)) != 0;
        const bool cornerDark = (g_eval.darkSquares & SquareMask(corner)) != 0;
        // A bishop of the other colour cannot contest the corner: a White a-pawn needs a
        // light-squared bishop, because a8 is light.
        if (bishopDark == cornerDark) return true;
    }
    // The defending king decides.
    int defender = KingDistance(block.kingSquare[other], corner);
    if (g_rootSide == other) --defender;
    if (defender <= 1) return false;
    const int leading = side == kWhite ? HighestBit(pawns) : LowestBit(pawns);
    const int pawnMoves = 7 - RelativeRank(side, leading);
    const int attacker = KingDistance(block.kingSquare[side], corner);
    // The draw stands if the defender needs no more steps than the pawn and its king. With a white
    // pawn on a5, three moves from a8, a defender counted at three steps draws against a king four
    // steps away, not two.
    return !(defender <= pawnMoves && defender <= attacker);
}

// Works on a White-positive score. Bishop scaling comes first, then the canWin limits, then the
// fifty-move fading of what is left.
int FinalScale(const SearchBlock& block, int ply, int canWin, int score)
{
    const int whiteUnits = block.pieceCount[kWhite][0];
    const int blackUnits = block.pieceCount[kBlack][0];
    if (whiteUnits < 9 && blackUnits < 9 && block.pieceCount[kWhite][kBishop] == 1 &&
        block.pieceCount[kBlack][kBishop] == 1) {
        const bool whiteDark = (g_eval.darkSquares & block.pieces[kWhite][kBishop]) != 0;
        const bool blackDark = (g_eval.darkSquares & block.pieces[kBlack][kBishop]) != 0;
        if (whiteDark != blackDark) {
            // Three units each means lone bishops. A score of 120 becomes 60 with three pawns
            // against one, but 90 with five against three.
            if (whiteUnits == 3 && blackUnits == 3) {
                const int whitePawns = block.pieceCount[kWhite][kPawn];
                const int blackPawns = block.pieceCount[kBlack][kPawn];
                if ((whitePawns < 4 && blackPawns < 4) || std::abs(whitePawns - blackPawns) < 2)
                    score /= 2;
                else
                    score = score * 3 / 4;
            } else if (whiteUnits == blackUnits) {
                score = score * 3 / 4;
            }
        }
    }
    const int draw = g_drawScore[kWhite];
    // Bit 1 stands for White, bit 2 for Black. A side that cannot win is held to the draw score at
    // best but can still score worse.
    if (!(canWin & 1) && score > draw) score = draw;
    if (!(canWin & 2) && score < draw) score = draw;
    // From 101 half-moves on the formula would turn the sign: the draw score.
    const int fifty = block.plyState[ply].reversible;
    if (fifty >= 101) return draw;
    // The factor is 20 / 20 at 81; at 91 a score of 100 shrinks to 10 * 100 / 20 = 50 before the
    // draw score is added.
    if (fifty >= 81) score = (101 - fifty) * score / 20 + draw;
    return score;
}

int Evaluate(SearchBlock& block, int ply, int side, int alpha, int beta)
{
    EvalScratch& eval = block.eval;
    const int whiteUnits = block.pieceCount[kWhite][0];
    const int blackUnits = block.pieceCount[kBlack][0];
    eval.attackPotential[kWhite] = HasAttackPotential(block, kWhite);
    eval.attackPotential[kBlack] = HasAttackPotential(block, kBlack);
    const int phase = std::min(whiteUnits + blackUnits, kPhaseMax);
    const int majorDiff = block.majorWeight[kWhite] - block.majorWeight[kBlack];
    const int minorDiff = block.minorCount[kWhite] - block.minorCount[kBlack];
    // Adding 4 maps differences of -4 to 4 onto indexes 0 to 8. One major weight up and one minor
    // down reads [5][3], worth 42 to White.
    const int base = block.material + kImbalance[ClampIndex(majorDiff + 4)][ClampIndex(minorDiff + 4)];
    eval.middlegame = base + (side == kWhite ? 5 : -5);
    eval.endgame = base + (side == kWhite ? 8 : -8);

    int canWin = 3;
    const Bitboard whitePawns = block.pieces[kWhite][kPawn];
    const Bitboard blackPawns = block.pieces[kBlack][kPawn];
    if (whiteUnits < 13 && blackUnits < 13) {
        // CanWin would accept both sides here, as each has a pawn off the rook files, so the tests
        // are skipped.
        const bool purePawnEnding = whiteUnits == 0 && blackUnits == 0 && (whitePawns & g_tables.filesBToG) &&
            (blackPawns & g_tables.filesBToG);
        if (!purePawnEnding) {
            if ((majorDiff == 1 && minorDiff == -1) || (majorDiff == -1 && minorDiff == 1)) {
                if (!whitePawns) canWin &= ~1;
                if (!blackPawns) canWin &= ~2;
            }
            if (canWin) {
                if (!CanWin(block, kWhite)) canWin &= ~1;
                if (!CanWin(block, kBlack)) canWin &= ~2;
            }
        }
    }

    if (whitePawns | blackPawns) {
        EvaluatePawnStructure(block);
        const PawnHashEntry& entry = eval.pawnEntry;
        for (int s : {kBlack, kWhite})
            if (entry.passedFiles[s]) EvaluatePassedPawns(block, s);
        if ((whiteUnits == 0 && entry.passedFiles[kBlack]) || (blackUnits == 0 && entry.passedFiles[kWhite]))
            EvaluatePawnRace(block, side);
    } else if (whiteUnits >= 4 || blackUnits >= 4) {
        if (block.material != 0) EvaluateMate(block, block.material > 0 ? kWhite : kBlack);
        const int draw = g_drawScore[kWhite];
        int endgame = eval.endgame;
        // This exit uses the endgame sum alone and bypasses FinalScale, so the side that cannot
        // win is scaled here: 400 becomes 100.
        if (endgame > draw && !(canWin & 1)) endgame /= 4;
        if (endgame < draw && !(canWin & 2)) endgame /= 4;
        return SideSign(side) * endgame;
    }

    EvaluateDevelopment(block, ply, kBlack);
    EvaluateDevelopment(block, ply, kWhite);

    const int lazy = SideSign(side) * Blend(block, phase);
    // The margin narrows as pieces go: a total weight of 10 gives 165, none gives 125. The window
    // test uses the unscaled blend, but the returned value passes through FinalScale.
    const int margin =
        4 * (block.majorWeight[0] + block.majorWeight[1] + block.minorCount[0] + block.minorCount[1]) + 125;
    if (lazy - margin >= beta || lazy + margin <= alpha)
        return SideSign(side) * FinalScale(block, ply, canWin, Blend(block, phase));

    // Reset before the piece evaluators run; both sides must be finished before EvaluateKing reads
    // the opponent's tropism.
    eval.tropism[0] = eval.tropism[1] = 0;
    for (int s : {kBlack, kWhite}) {
        EvaluateKnights(block, s);
        EvaluateBishops(block, s);
        EvaluateRooks(block, s);
        EvaluateQueens(block, s);
    }
    EvaluateKing(block, ply, kBlack);
    EvaluateKing(block, ply, kWhite);
    return SideSign(side) * FinalScale(block, ply, canWin, Blend(block, phase));
}

} // namespace skarrow

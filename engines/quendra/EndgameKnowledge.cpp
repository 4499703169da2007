// Evaluators of the special endings named by the material table, and the
// cheap stalemate test.
#include "engines/quendra/Evaluation.h"
#include "engines/quendra/EvaluationTerms.h"
#include "engines/quendra/Geometry.h"
#include "engines/quendra/MaterialTable.h"

namespace quendra {

int LooksStalemated(int side)
{
    const EngineBoard& b = g_board;
    const int enemy = Enemy(side);
    const AttackMap& theirs = b.attackMap[enemy];
    for (const uint8_t* t = kGeometry.kingTargets[b.pieceList[side][0]]; *t != 255; ++t)
        if (theirs.entry[*t].attackSignature == 0) return 0;
    FOR_EACH_SLOT_DOWN(slot, b.slotMask[side] & ~1u) {
        const int sq = b.pieceList[side][slot];
        if (b.pieceKind[sq + PawnForward(side)] == kEmpty) return 0;
        for (int i = 0; i < 2; ++i) {
            const int t = kGeometry.pawnCaptures[side][sq][i];
            if (t == 255) continue;
            if (b.pieceColour[t] == enemy || (b.enPassantSquare && t == b.enPassantSquare)) return 0;
        }
    }
    return 1;
}

// Stand-ins until the endgame evaluators arrive: no knowledge, the normal
// evaluation decides.
int EvalWrongBishopRookPawns(int, int, int*, uint32_t&) { return 0; }
int EvalQueenVsPawn(int, int, uint32_t&) { return 0; }
int EvalRookPawnVsRook(int, int, int*) { return 0; }
int EvalBishopPawnVsMinor(int, int, int*) { return 0; }

namespace {
constexpr int kStepsToPromotion[2][8] = {{0, 5, 5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5, 5, 0}};
constexpr int kUncatchableRace[6] = {0, 996, 904, 828, 750, 696};
constexpr int kOrdinaryRace[6] = {0, 196, 137, 90, 54, 30};

int KingTableDifference(int strong)
{
    const int weak = Enemy(strong);
    return PieceSquareValue(kKing, strong, g_board.pieceList[strong][0]) -
           PieceSquareValue(kKing, weak, g_board.pieceList[weak][0]);
}

int LoneKingEscape(int strong, int weakKing)
{
    const int8_t* table = g_eval.loneKingTable;
    int escape = -1;
    for (const uint8_t* t = kGeometry.kingTargets[weakKing]; *t != 255; ++t)
        if (!g_board.attackMap[strong].entry[*t].attackSignature && table[*t] > escape) escape = table[*t];
    return escape < 0 ? table[weakKing] : escape;
}
}  // namespace

int EvalKingEndgame(int side, int strong, int /*type*/)
{
    const EngineBoard& b = g_board;
    const int weak = Enemy(strong);
    const int ks = b.pieceList[strong][0], kw = b.pieceList[weak][0];
    int v = KingTableDifference(strong);
    const bool inCheck = (b.currentPly->flags & kPlyInCheck) != 0;
    const bool mating = PhasePoints(strong) >= 5 &&
                        ((side == strong && !inCheck && b.material[strong] >= b.material[weak] + 640) ||
                         b.material[strong] - b.hangingTotal[strong] >= b.material[weak] + 640);
    if (mating) {
        const int dr = RankOf(ks) > RankOf(kw) ? RankOf(ks) - RankOf(kw) : RankOf(kw) - RankOf(ks);
        const int df = FileOf(ks) > FileOf(kw) ? FileOf(ks) - FileOf(kw) : FileOf(kw) - FileOf(ks);
        const int distance = 16 * dr + 16 * df;
        const int escape = LoneKingEscape(strong, kw);
        const bool heavy = (b.orthogonalSliders[strong] & b.slotMask[strong]) != 0;
        v = heavy ? 1680 - distance - escape - g_eval.loneKingTable[kw]
                  : 1460 + PieceSquareValue(kKing, strong, ks) - distance - escape - g_eval.loneKingTable[kw];
    }
    const int weakToMove = side == weak ? 1 : 0;
    FOR_EACH_SLOT_DOWN(slot, b.pawnSlots[strong] & b.slotMask[strong]) {
        const int pawn = b.pieceList[strong][slot];
        const int n = kStepsToPromotion[strong][RankOf(pawn)];
        const int promotion = MakeSquare(FileOf(pawn), strong == kWhite ? 7 : 0);
        if (v < 1000 && n < KingDistance(kw, promotion) - weakToMove)
            v += kUncatchableRace[n];
        else
            v += kOrdinaryRace[n];
    }
    return side == strong ? v : -v;
}

// Stand-ins until the pawn-ending evaluators arrive: the normal evaluation.
int EvalPawnEnding(int side, int lazy, int strong, int /*weak*/, uint32_t& /*flags*/)
{
    return EvalPositionalTerms(side, lazy, strong, kEndingPawns);
}

int EvalKingPawnKing(int strong, uint32_t& /*flags*/, const AttackMap& /*strongAttacks*/)
{
    return EvalPositionalTerms(g_board.sideToMove, g_eval.lazyScore, strong, kEndingKingPawnKing);
}

} // namespace quendra

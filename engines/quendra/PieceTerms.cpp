// Knights, bishops, rooks and queens: square values, knight distance to the
// kings and outposts, bishop and rook mobility, open files, the rank in front
// of the enemy king, the seventh rank and trapped rooks and bishops.
#include "engines/quendra/AttackMaps.h"
#include "engines/quendra/BitCounts.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/EvaluationTables.h"
#include "engines/quendra/EvaluationTerms.h"
#include "engines/quendra/Geometry.h"

namespace quendra {

namespace {

constexpr unsigned kPawnField = 0x0c00;
constexpr unsigned kRookField = 0x0030;
// Bit k set when a rook's mobility count goes on past a square holding kind k:
// empty squares and rooks and queens of either colour.
constexpr unsigned kRookMobilityPasses = 1u << kEmpty | 1u << kRook | 1u << kQueen;

bool DefendedByPawn(int colour, int square)
{
    return (g_board.attackMap[colour].entry[square].attackSignature & kPawnField) != 0;
}

// A central square that no enemy pawn on a neighbouring file can reach.
bool IsOutpost(int colour, int square)
{
    if (kCentrality[square] < 8) return false;
    const int rank = RankOf(square), file = FileOf(square);
    const unsigned ahead = colour == kWhite ? (0xFFu << (rank + 1)) & 0xFFu : (1u << rank) - 1;
    const uint8_t* enemyFiles = g_board.pawnFiles[Enemy(colour)];
    return ((enemyFiles[file] | enemyFiles[file + 2]) & ahead) == 0;
}

int OwnPawns(int c) { return PawnCount(c) > 8 ? 8 : PawnCount(c); }

template <int c>
int KnightValue(int sq, int ownKing, int enemyKing)
{
    // 12.1's tables hold the king distances; it values knights by pawns here.
    int v = kVariant121
        ? PieceSquareValue(kKnight, c, sq) + kKnightPawnTerm[OwnPawns(c)] - 4 * RookCount(Enemy(c))
        : PieceSquareValue(kKnight, c, sq) - ManhattanDistance(sq, enemyKing) - ManhattanDistance(sq, ownKing);
    if (IsOutpost(c, sq)) {
        const int centrality = kCentrality[sq];
        const int b = centrality + (DefendedByPawn(c, sq) ? centrality / 2 : 0);
        v += (b + 4 * RelativeRank(c, sq)) >> g_eval.endgameWeightEighth;
    }
    if (g_board.queenSlots[c] & g_board.slotMask[c]) v += 8;
    return v;
}

// The bishop terms with the colour fixed at compile time.
template <int c>
int BishopMobility(int sq)
{
    const EngineBoard& b = g_board;
    const int o = Enemy(c);
    int n = 0, adj = 0;
    unsigned dirs = 0;
    for (int d = 4; d < 8; ++d) {
        const int first = Step(d, sq);
        int t = first;
        while (t != 255 && b.pieceKind[t] == kEmpty) {
            ++n;
            t = Step(d, t);
        }
        if (t != first) dirs |= 1u << d;
        if (t == 255) continue;
        const int kind = b.pieceKind[t];
        const int colour = b.pieceColour[t];
        const int next = Step(d, t);
        if (kind == kPawn && colour == o) {
            if (DefendedByPawn(o, t)) {
                adj -= 2;
                if (next != 255 && b.pieceKind[next] == kPawn && b.pieceColour[next] == o) {
                    adj -= 2;
                    if (DefendedByPawn(o, next)) adj -= 5;
                }
            } else {
                adj += 1;
            }
        } else if (kind == kPawn) {
            const int pr = RankOf(t), br = RankOf(sq);
            if ((c == kWhite && pr > br && pr <= 3) || (c == kBlack && pr < br && pr >= 4)) {
                const int front = t + PawnForward(c);
                const bool stopped = b.pieceKind[front] == kPawn || b.pieceColour[front] == o;
                adj -= kBishopBlockedByPawn[pr] * (stopped ? 4 : 1);
            }
        } else if (colour == c && kind != kKing && next != 255) {
            int beyond = next;
            while (beyond != 255 && b.pieceKind[beyond] == kEmpty)
                beyond = Step(d, beyond);
            if (beyond != 255 && b.pieceColour[beyond] == o && b.pieceKind[beyond] != kPawn) {
                const int target = b.pieceKind[beyond];
                if (target >= kRook || b.attackMap[o].entry[beyond].attackSignature == 0)
                    adj += kBishopXrayTarget[target] + 4;
            }
        }
    }
    const unsigned forward = c == kWhite ? (1u << 4 | 1u << 5) : (1u << 6 | 1u << 7);
    const bool lastRank = RelativeRank(c, sq) == 7;
    int penalty = 0;
    if (!(dirs & forward) || (lastRank && n < 2)) {
        penalty = kTrappedBishop[RelativeRank(c, sq)];
        if (c != g_eval.searchSide) penalty /= 2;
    }
    return kBishopDirectionValue[BitCount8(dirs)] + kBishopEmptySquareValue[n > 13 ? 13 : n] + adj - penalty;
}

template <int c>
int BishopValue(int sq)
{
    // 12.1's bishop constant is in its tables; it adds half the pair value per bishop.
    int v = PieceSquareValue(kBishop, c, sq) - g_eval.badBishopCount[c][IsDark(sq) ? 1 : 0] + (kVariant121 ? 0 : 12);
    if (IsOutpost(c, sq)) v += kCentrality[sq] / 2;
    if (kVariant121 && BishopCount(c) >= 2)
        v += (BishopCount(Enemy(c)) ? kBishopPairAgainstBishop : kBishopPairAlone)[OwnPawns(c)] / 2;
    return v + BishopMobility<c>(sq);
}

template <int c>
int RookValue(int sq, int ownKing, int enemyKing)
{
    const EngineBoard& b = g_board;
    const int o = Enemy(c);
    const int r = RankOf(sq), f = FileOf(sq);
    int v = PieceSquareValue(kRook, c, sq) + (kVariant121 ? kRookPawnTerm[OwnPawns(c)] : 0);
    if (b.attackMap[c].entry[sq].attackSignature & kRookField) v += 7;
    if (!b.pawnFiles[c][f + 1]) v += b.pawnFiles[o][f + 1] ? 12 : 22;
    const int kingRank = RankOf(enemyKing);
    if (c == kWhite && r > 2 && r == kingRank - 1 && !(b.pawnsOnRank[o][r] & b.pawnSlots[o] & b.slotMask[o]))
        v += 4 * r;
    if (c == kBlack && r < 5 && r == kingRank + 1 && !(b.pawnsOnRank[o][r] & b.pawnSlots[o] & b.slotMask[o]))
        v += 4 * (7 - r);
    if ((c == kWhite && r == 6 && kingRank >= 6) || (c == kBlack && r == 1 && kingRank <= 1))
        v += g_eval.endgameWeightHalf + 12;
    return v + EvalRookMobility(sq, ownKing);
}

// The colour is a template argument so that its tests fold away.
template <int c>
int SidePiecesOf()
{
    const EngineBoard& b = g_board;
    const int o = Enemy(c);
    const int ownKing = b.pieceList[c][0], enemyKing = b.pieceList[o][0];
    int sum = 0;
    FOR_EACH_SLOT_DOWN(slot, b.slotMask[c] & ~(b.pawnSlots[c] | 1u))
    {
        const int sq = b.pieceList[c][slot];
        switch (b.pieceKind[sq]) {
        case kKnight: sum += KnightValue<c>(sq, ownKing, enemyKing); break;
        case kBishop: sum += BishopValue<c>(sq); break;
        case kRook: sum += RookValue<c>(sq, ownKing, enemyKing); break;
        case kQueen: sum += PieceSquareValue(kQueen, c, sq); break;
        default: break;
        }
    }
    return sum;
}

int SidePieces(int c) { return c == kWhite ? SidePiecesOf<kWhite>() : SidePiecesOf<kBlack>(); }

} // namespace

int EvalRookMobility(int sq, int ownKing)
{
    const EngineBoard& b = g_board;
    int count = 0;
    for (int d = 0; d < 4; ++d) {
        for (int t = Step(d, sq); t != 255; t = Step(d, t)) {
            if (!((kRookMobilityPasses >> b.pieceKind[t]) & 1)) break;
            ++count;
        }
    }
    int value = kRookMobilityValue[count > 14 ? 14 : count];
    if (count <= 2 && g_eval.gamePhase >= 4 && kCentrality[sq] <= 1 && b.movedFlag[ownKing] &&
        IsOrthogonal(DirectionBetween(sq, ownKing)) && LineIsClear(sq, ownKing))
        value -= 38;
    return value;
}

int EvalBishopMobility(int sq, int c) { return c == kWhite ? BishopMobility<kWhite>(sq) : BishopMobility<kBlack>(sq); }

int EvalPieces()
{
    // 12.1's trade term comes with its piece term.
    return WhiteMinusBlack(SidePieces) + (kVariant121 ? g_eval.materialImbalance : 0);
}

} // namespace quendra

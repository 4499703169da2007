// Knights, bishops, rooks and queens: square values, knight distance to the
// kings and outposts, bishop and rook mobility, open files, the rank in front
// of the enemy king, the seventh rank and trapped rooks and bishops.
#include <array>

#include "engines/quendra/AttackMaps.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/EvaluationTables.h"
#include "engines/quendra/EvaluationTerms.h"
#include "engines/quendra/Geometry.h"
#include "engines/quendra/SquareSets.h"

namespace quendra {

namespace {

constexpr unsigned kPawnField = 0x0c00;
constexpr unsigned kRookField = 0x0030;

bool DefendedByPawn(int colour, int square)
{
    return (g_board.attackMap[colour].entry[square].attackSignature & kPawnField) != 0;
}

// Per colour and square, the ranks ahead of the square (bit r = rank r) on
// the squares that can be outposts, and on the others a bit above the ranks
// that every outpost test sets, so that it fails without a branch.
constexpr unsigned kNeverOutpost = 0x100;
constexpr auto kOutpostRanksAhead = [] {
    std::array<std::array<uint16_t, 64>, 2> ahead{};
    for (int sq = 0; sq < 64; ++sq) {
        const int rank = RankOf(sq);
        const bool central = kCentrality[sq] >= 8;
        ahead[kWhite][sq] = static_cast<uint16_t>(central ? (0xFFu << (rank + 1)) & 0xFFu : kNeverOutpost);
        ahead[kBlack][sq] = static_cast<uint16_t>(central ? (1u << rank) - 1 : kNeverOutpost);
    }
    return ahead;
}();

// A central square that no enemy pawn on a neighbouring file can reach.
bool IsOutpost(int colour, int square)
{
    const int file = FileOf(square);
    const uint8_t* enemyFiles = g_board.pawnFiles[Enemy(colour)];
    return ((enemyFiles[file] | enemyFiles[file + 2] | kNeverOutpost) & kOutpostRanksAhead[colour][square]) == 0;
}

// The file distance plus the rank distance of two squares.
constexpr auto kManhattanDistance = [] {
    std::array<std::array<uint8_t, 64>, 64> distance{};
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
            distance[a][b] = static_cast<uint8_t>((df < 0 ? -df : df) + (dr < 0 ? -dr : dr));
        }
    return distance;
}();

int OwnPawns(int c) { return PawnCount(c) > 8 ? 8 : PawnCount(c); }

template <int c>
int KnightValue(int sq, int ownKing, int enemyKing)
{
    // 12.1's tables hold the king distances; it values knights by pawns here.
    int v = kVariant121
        ? PieceSquareValue(kKnight, c, sq) + kKnightPawnTerm[OwnPawns(c)] - 4 * RookCount(Enemy(c))
        : PieceSquareValue(kKnight, c, sq) - kManhattanDistance[sq][enemyKing] - kManhattanDistance[sq][ownKing];
    if (IsOutpost(c, sq)) {
        const int centrality = kCentrality[sq];
        const int b = centrality + (DefendedByPawn(c, sq) ? centrality / 2 : 0);
        v += (b + 4 * RelativeRank(c, sq)) >> g_eval.endgameWeightEighth;
    }
    if (g_board.queenSlots[c] & g_board.slotMask[c]) v += 8;
    return v;
}

// The squares that end the line walks of the piece terms.
struct LineStops {
    uint64_t occupied;  // any piece
    uint64_t rookStops; // any piece but rooks and queens, which a rook's count passes
};

[[gnu::always_inline]] inline LineStops LineStopsOfBoard()
{
    const uint64_t occupied = OccupiedSquares();
    return {occupied, occupied & ~RookAndQueenSquares()};
}

// The diagonals leading toward the enemy's side: north-west and north-east
// for White, south-west and south-east for Black.
template <int c>
constexpr int kForwardLeft = c == kWhite ? 4 : 6;
template <int c>
constexpr int kForwardRight = c == kWhite ? 5 : 7;

// What ends a line, as the kind plus eight times the colour of its piece,
// and 0 at the board's edge (no piece is empty). Read from a square on the
// board in either case, so that a line tests only for the ends that count
// and the edge needs no test of its own.
int LineEnd(int stop)
{
    const EngineBoard& b = g_board;
    const int at = stop & 63;
    const int piece = b.pieceKind[at] | b.pieceColour[at] << 3;
    return stop == 255 ? 0 : piece;
}

constexpr int PieceCode(int kind, int colour) { return kind | colour << 3; }

// The codes of the colour's knights, bishops, rooks and queens.
template <int c>
constexpr unsigned kOwnPieceCodes = (1u << PieceCode(kKnight, c)) | (1u << PieceCode(kBishop, c)) |
    (1u << PieceCode(kRook, c)) | (1u << PieceCode(kQueen, c));

// One diagonal of a bishop: its empty squares, whether it has any, and what
// stands at its end.
template <int c, int d>
void BishopLine(int sq, uint64_t occupied, int& n, int& adj, int& openLines)
{
    const EngineBoard& b = g_board;
    const int o = Enemy(c);
    const int t = FirstOnRay<d>(sq, occupied);
    const int empties = SquaresBefore<d>(sq, t);
    n += empties;
    // Counted, not tested: whether a line is open varies too freely to branch on.
    openLines += empties != 0;
    const int end = LineEnd(t);
    if (end == PieceCode(kPawn, o)) {
        if (DefendedByPawn(o, t)) {
            adj -= 2;
            const int next = Step(d, t);
            if (next != 255 && b.pieceKind[next] == kPawn && b.pieceColour[next] == o) {
                adj -= 2;
                if (DefendedByPawn(o, next)) adj -= 5;
            }
        } else {
            adj += 1;
        }
    } else if (end == PieceCode(kPawn, c)) {
        // An own pawn ahead on the bishop's own half of the board: only the two
        // forward diagonals can meet one ahead.
        if constexpr (d == kForwardLeft<c> || d == kForwardRight<c>) {
            const int pr = RankOf(t);
            if (c == kWhite ? pr <= 3 : pr >= 4) {
                const int front = t + PawnForward(c);
                const bool stopped = b.pieceKind[front] == kPawn || b.pieceColour[front] == o;
                adj -= kBishopBlockedByPawn[pr] * (stopped ? 4 : 1);
            }
        }
    } else if ((kOwnPieceCodes<c> >> end) & 1) {
        // An own piece in front: what the bishop would hit if it moved away.
        const int beyond = FirstOnRay<d>(t, occupied);
        if (beyond != 255 && b.pieceColour[beyond] == o && b.pieceKind[beyond] != kPawn) {
            const int target = b.pieceKind[beyond];
            if (target >= kRook || b.attackMap[o].entry[beyond].attackSignature == 0)
                adj += kBishopXrayTarget[target] + 4;
        }
    }
}

// The bishop terms with the colour fixed at compile time.
template <int c>
int BishopMobility(int sq, uint64_t occupied)
{
    // The forward lines first: whether both are shut is the count after them.
    int n = 0, adj = 0, openLines = 0;
    BishopLine<c, kForwardLeft<c>>(sq, occupied, n, adj, openLines);
    BishopLine<c, kForwardRight<c>>(sq, occupied, n, adj, openLines);
    const bool forwardShut = openLines == 0;
    BishopLine<c, kForwardLeft<c ^ 1>>(sq, occupied, n, adj, openLines);
    BishopLine<c, kForwardRight<c ^ 1>>(sq, occupied, n, adj, openLines);
    const bool lastRank = RelativeRank(c, sq) == 7;
    int penalty = 0;
    if (forwardShut || (lastRank && n < 2)) {
        penalty = kTrappedBishop[RelativeRank(c, sq)];
        if (c != g_eval.searchSide) penalty /= 2;
    }
    // At most 13 squares lie on a square's diagonals, on at most four lines.
    static_assert(std::size(kBishopEmptySquareValue) == 14 && std::size(kBishopDirectionValue) == 5);
    return kBishopDirectionValue[openLines] + kBishopEmptySquareValue[n] + adj - penalty;
}

[[gnu::always_inline]] inline int RookMobility(int sq, int ownKing, uint64_t rookStops)
{
    const int count = OrthogonalSquaresPassed(sq, rookStops);
    // At most 14 squares lie on a square's rank and file.
    static_assert(std::size(kRookMobilityValue) == 15);
    int value = kRookMobilityValue[count];
    if (count <= 2 && g_eval.gamePhase >= 4 && kCentrality[sq] <= 1 && g_board.movedFlag[ownKing] &&
        IsOrthogonal(DirectionBetween(sq, ownKing)) && LineIsClear(sq, ownKing))
        value -= 38;
    return value;
}

template <int c>
int BishopValue(int sq, uint64_t occupied)
{
    // 12.1's bishop constant is in its tables; it adds half the pair value per bishop.
    int v = PieceSquareValue(kBishop, c, sq) - g_eval.badBishopCount[c][IsDark(sq) ? 1 : 0] + (kVariant121 ? 0 : 12);
    if (IsOutpost(c, sq)) v += kCentrality[sq] / 2;
    if (kVariant121 && BishopCount(c) >= 2)
        v += (BishopCount(Enemy(c)) ? kBishopPairAgainstBishop : kBishopPairAlone)[OwnPawns(c)] / 2;
    return v + BishopMobility<c>(sq, occupied);
}

template <int c>
int RookValue(int sq, int ownKing, int enemyKing, uint64_t rookStops)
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
    return v + RookMobility(sq, ownKing, rookStops);
}

// The colour is a template argument so that its tests fold away. The
// pieces are summed kind by kind, in any order.
template <int c>
int SidePiecesOf(const LineStops& stops)
{
    const EngineBoard& b = g_board;
    const int o = Enemy(c);
    const unsigned live = b.slotMask[c];
    const int ownKing = b.pieceList[c][0], enemyKing = b.pieceList[o][0];
    int sum = 0;
    FOR_EACH_SLOT_UP(slot, b.knightSlots[c] & live)
    sum += KnightValue<c>(b.pieceList[c][slot], ownKing, enemyKing);
    FOR_EACH_SLOT_UP(slot, b.bishopSlots[c] & live)
    sum += BishopValue<c>(b.pieceList[c][slot], stops.occupied);
    FOR_EACH_SLOT_UP(slot, b.rookSlots[c] & live)
    sum += RookValue<c>(b.pieceList[c][slot], ownKing, enemyKing, stops.rookStops);
    FOR_EACH_SLOT_UP(slot, b.queenSlots[c] & live)
    sum += PieceSquareValue(kQueen, c, b.pieceList[c][slot]);
    return sum;
}

} // namespace

int EvalRookMobility(int sq, int ownKing) { return RookMobility(sq, ownKing, LineStopsOfBoard().rookStops); }

int EvalBishopMobility(int sq, int c)
{
    const uint64_t occupied = OccupiedSquares();
    return c == kWhite ? BishopMobility<kWhite>(sq, occupied) : BishopMobility<kBlack>(sq, occupied);
}

int EvalPieces()
{
    const LineStops stops = LineStopsOfBoard();
    // 12.1's trade term comes with its piece term.
    return SidePiecesOf<kWhite>(stops) - SidePiecesOf<kBlack>(stops) + (kVariant121 ? g_eval.materialImbalance : 0);
}

} // namespace quendra

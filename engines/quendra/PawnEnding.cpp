// Pure pawn endings: pawns the enemy king cannot catch, races between the
// two sides' fastest pawns, the kings' distances to the pawns, tempo and
// opposition, and the drawn rook-pawn pattern. Rules are written for White
// and applied to Black on the mirrored board.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engines/quendra/AttackMaps.h"
#include "engines/quendra/EvaluationTables.h"
#include "engines/quendra/EvaluationTerms.h"
#include "engines/quendra/Geometry.h"
#include "engines/quendra/PawnTerms.h"

namespace quendra {

namespace {

// Indexed by a pawn's moves to promotion, capped at 7, then halved once per close king race it
// rests on: 3 moves with a shift of 1 gives 828 >> 1 = 414.
constexpr int kUnstoppable[8] = {0, 996, 904, 828, 750, 696, 696, 636};
// Indexed by moves to promotion. The largest index is 6: a pawn on relative rank 1 or 2 needs 5
// moves, plus one when its own king stands in the way.
constexpr int kPassedValue[7] = {0, 196, 137, 90, 54, 30, 30};
constexpr int kPassedValueWeak[7] = {0, 100, 70, 46, 28, 16, 16};
constexpr int kDoubledValue[8] = {9, 9, 10, 11, 11, 10, 9, 9};
constexpr int kIsolatedValue[8] = {8, 11, 14, 16, 16, 14, 11, 8};
// Odd indices favour White and even ones Black, so callers choose the sign through the parity of
// the index. Indices 15 and 16 are worth nothing, which makes 16 a neutral cap.
constexpr int kTempo[17] = {0, 54, -54, 33, -33, 24, -24, 15, -15, 12, -12, 9, -9, 6, -6, 0, 0};

// A passed or candidate pawn as seen by the race code. `stops` counts how many squares short of
// promotion the enemy king is reckoned to halt it; 0 means it gets through.
struct RaceEntry {
    int pawn, promotion, moves, stops;
};

// The quickest pawn of a side that gets through. 99 moves means there is none, and RaceValue and
// EvalPawnEnding both test for that number.
struct Fastest {
    int moves = 99, pawn = -1, promotion = -1, shift = 0;
};

// Sums gathered over all pawns of both sides before anything is weighed. The distance fields grow
// with every pawn, so a State serves one evaluation and must start zeroed.
struct State {
    int total[2] = {};
    int freePath[2] = {};
    // Distances to the squares that matter, so a larger sum is worse for that king.
    int kingSum[2] = {};       // by king colour
    int ownDistance[2] = {};   // king of c to c's pawns
    int enemyDistance[2] = {}; // king of the other side to c's pawns
    std::vector<RaceEntry> races[2];
    Fastest fastest[2];
};

int Signature(int colour, int square) { return g_board.attackMap[colour].entry[square].attackSignature; }
// Maps a rank counted from the colour's own side to a real square; the file is not mirrored.
// Relative b7 is b7 for White and b2 for Black.
int Rel(int colour, int file, int rank) { return MakeSquare(file, colour == kWhite ? rank : 7 - rank); }
int Sign(int x) { return (x > 0) - (x < 0); }

} // namespace

// Tells whether the king of `c` gets to `q` before the other king; `tempo` is 1 when `c` is to
// move. `counter` goes up only when a narrow race is won on geometry, and the caller uses it to
// halve the pawn's value.
int KingReachesFirst(int c, int q, int tempo, int& counter)
{
    const EngineBoard& b = g_board;
    const int kc = b.pieceList[c][0], ko = b.pieceList[Enemy(c)][0];
    const int dc = KingDistance(kc, q), dOther = KingDistance(ko, q);
    if (dc <= 1) return 1;
    // Two king moves in hand settle it at once, and being later than the other king loses at once.
    // Only leads of 0 or 1 reach the file and rank comparison below.
    if (dc - tempo + 2 <= dOther) return 1;
    if (dc - tempo > dOther) return 0;
    const int df = FileOf(kc) - FileOf(q), dr = RankOf(kc) - RankOf(q);
    const int gf = FileOf(ko) - FileOf(q), gr = RankOf(ko) - RankOf(q);
    const int fileMargin = std::abs(df) - std::abs(gf) - tempo;
    const int rankMargin = std::abs(dr) - std::abs(gr) - tempo;
    const bool oppositeFiles = Sign(df) * Sign(gf) < 0, oppositeRanks = Sign(dr) * Sign(gr) < 0;
    // On an edge file or rank the limit of -99 cannot be met, so a lag in the other direction is
    // never made up there. Elsewhere the limit relaxes from -2 to -1 or 0 when the kings come from
    // opposite sides.
    int a = FileOf(q) == 0 || FileOf(q) == 7 ? -99 : -2;
    if (a == -2 && oppositeFiles) a = oppositeRanks ? 0 : -1;
    int bound = RankOf(q) == 0 || RankOf(q) == 7 ? -99 : -2;
    if (bound == -2 && oppositeRanks) bound = oppositeFiles ? 0 : -1;
    // A king that lags on files must lead clearly on ranks, and the reverse. With kings on e4 and
    // e8, q = e6 and `c` to move, both margins are 0 - 0 - 1 and 2 - 2 - 1, that is -1, so it
    // arrives first and the counter rises.
    if ((fileMargin < 1 || rankMargin <= bound) && (rankMargin < 1 || fileMargin <= a)) {
        ++counter;
        return 1;
    }
    return 0;
}

namespace {

// True when every pawn stands on one rook file, the weak king is within a step of the promotion
// corner, and the weak side has no pawn or the strong side's rearmost pawn is still behind it.
bool RookPawnDraw(int strong, int weak)
{
    const EngineBoard& b = g_board;
    const int kw = b.pieceList[weak][0];
    if (kLoneKingGeneral[kw] >= 9) return false;
    for (int file : {0, 7}) {
        const unsigned onFile = b.pawnFiles[strong][file + 1] | b.pawnFiles[weak][file + 1];
        bool all = true;
        for (int f = 0; f < 8; ++f)
            if (f != file && (b.pawnFiles[strong][f + 1] || b.pawnFiles[weak][f + 1])) all = false;
        // This also guarantees that `mine` is not zero below, as the bit scans are undefined for
        // zero.
        if (!all || !onFile || !b.pawnFiles[strong][file + 1]) continue;
        if (KingDistance(kw, MakeSquare(file, strong == kWhite ? 7 : 0)) > 1) continue;
        const unsigned mine = b.pawnFiles[strong][file + 1], theirs = b.pawnFiles[weak][file + 1];
        // With White pawns on a2 and Black on a5 the scans give 1 < 4, so the pattern holds.
        if (strong == kWhite) {
            // White's rearmost pawn below Black's lowest pawn.
            return !theirs || __builtin_ctz(mine) < __builtin_ctz(theirs);
        }
        // Black's rearmost pawn above White's most advanced pawn.
        return !theirs || (31 - __builtin_clz(mine)) > (31 - __builtin_clz(theirs));
    }
    return false;
}

// Adds one pawn's value and king distances to `st` and records its threats in g_eval. Passed pawns
// are paired with the race entries already stored for the colour, so the result builds up pawn by
// pawn.
void ScorePawn(State& st, int c, int sq, bool whiteToMove, bool blackToMove)
{
    EngineBoard& b = g_board;
    const int o = Enemy(c);
    const int kc = b.pieceList[c][0], ko = b.pieceList[o][0];
    const bool ownToMove = c == kWhite ? whiteToMove : blackToMove;
    const bool enemyToMove = !ownToMove;
    const int r = RelativeRank(c, sq), f = FileOf(sq);
    const int forward = PawnForward(c);
    const int front = sq + forward;
    const int Q = Rel(c, f, 7);
    int v = PieceSquareValue(kPawn, c, sq);
    st.ownDistance[c] += KingDistance(kc, sq);
    st.enemyDistance[c] += KingDistance(ko, sq);

    const unsigned ownAdjacent = RelativeFileRanks(c, c, f - 1) | RelativeFileRanks(c, c, f + 1);
    const unsigned enemyAdjacent = RelativeFileRanks(c, o, f - 1) | RelativeFileRanks(c, o, f + 1);
    // Relative ranks beyond the pawn: r = 3 gives 0xF0, ranks 4 to 7.
    const unsigned ahead = (0xFFu << (r + 1)) & 0xFFu;
    const bool pawnAhead = ((RelativeFileRanks(c, c, f) | RelativeFileRanks(c, o, f)) & ahead) != 0;
    int support[8] = {}, attack[8] = {};
    PawnSupportAndAttack(c, sq, support, attack);
    // Ranks outside 2 to 5 count as no support and no attack, so callers may pass r = 1 or a
    // default such as 7 without a check.
    auto S = [&](int k) { return k >= 2 && k <= 5 ? support[k] : 0; };
    auto T = [&](int k) { return k >= 2 && k <= 5 ? attack[k] : 0; };
    const bool enemyOnFront = b.pieceKind[front] != kEmpty && b.pieceColour[front] == o;

    if (PawnCountAt(c, front)) {
        if (r >= 3) v += v / 4 + r;
    } else if (S(r) == 0) {
        v -= BlockadeValue(r + 1, f) * (enemyOnFront ? 2 : 1);
        // The square where the nearest enemy pawn on a neighbouring file would bring the advance
        // to a halt. Without such a pawn the default gives rank 6, where T and S are both 0 and no
        // penalty follows.
        const int stopRank = LowestRankFrom(enemyAdjacent, r + 2, 7) - 1;
        const int ownRank = LowestRankFrom(ownAdjacent, r, 6);
        if (stopRank >= 2 && stopRank <= ownRank + 1 && T(stopRank) > S(stopRank)) {
            v -= 3;
            const int attackers = PawnCountAt(o, front);
            if (attackers) v -= kStopRankValue[r];
            if (!(enemyOnFront && b.pieceKind[front] == kPawn)) {
                if (attackers >= 2) v -= kStopRankValue[r];
                if (b.attackMap[o].entry[front].attackerCount > b.attackMap[c].entry[front].attackerCount) v -= 4;
            }
        }
    }
    // Charged for each pawn of the file, so two pawns on the e-file cost 11 twice.
    if (SlotCount(RelativeFileRanks(c, c, f)) >= 2) v -= kDoubledValue[f];

    // On relative rank 6 the front square is the promotion square, and a further step would leave
    // the board.
    const int t = b.pieceKind[front] == kEmpty && r != 6 ? front + forward : front;
    st.kingSum[o] += ManhattanDistance(ko, t);
    st.kingSum[c] += ManhattanDistance(kc, t);

    // An enemy pawn covering any square up to and including promotion ends the passed status.
    bool passed = !pawnAhead;
    for (int q = front; passed; q += forward) {
        if (PawnCountAt(o, q)) passed = false;
        if (q == Q) break;
    }
    for (int q = front;; q += forward) {
        if (b.pieceKind[q] != kEmpty || Signature(c, q) < Signature(o, q)) break;
        ++st.freePath[c];
        if (q == Q) break;
    }
    // With the enemy to move, a pawn that can be captured at once, by superior pawn attack or en
    // passant, is not counted as passed. Square 0 stands for no en passant.
    if (enemyToMove &&
        (PawnCountAt(o, sq) > PawnCountAt(c, sq) || (b.enPassantSquare && b.enPassantSquare == sq - forward)))
        passed = false;

    if (passed) {
        const bool kingAhead = FileOf(kc) == f && RelativeRank(c, kc) > r;
        // The double step saves a move from relative rank 1, and an own king ahead on the file
        // costs one to step aside.
        const int m = 7 - r - (r == 1 ? 1 : 0) + (kingAhead ? 1 : 0);
        int shift = 0;
        // The rule of the square: at 4 moves from promotion, an enemy king 5 steps from the corner
        // of the square catches the pawn if it is to move and misses it otherwise.
        bool caught = m >= KingDistance(ko, Q) - (enemyToMove ? 1 : 0);
        // A catchable pawn still gets through if its king reaches it first and then wins a second
        // race: to the promotion square, or on a rook file by keeping the enemy king from relative
        // b7 or g7. Each narrow win adds to `shift`.
        if (caught && KingReachesFirst(c, sq, ownToMove, shift)) {
            bool escorted;
            if (f == 0)
                escorted = !KingReachesFirst(o, Rel(c, 1, 6), enemyToMove, shift);
            else if (f == 7)
                escorted = !KingReachesFirst(o, Rel(c, 6, 6), enemyToMove, shift);
            else
                escorted = KingReachesFirst(c, Q, ownToMove, shift);
            if (escorted) caught = false;
        }
        int stops = 0;
        if (!caught) {
            if (m < st.fastest[c].moves) st.fastest[c] = {m, sq, Q, shift};
        } else {
            // With m = 4, the enemy king two files away and to move, this gives 4 - 2 + 1 = 3, so
            // the kings are measured to a square three short of promotion.
            stops = std::max(m - std::abs(FileOf(ko) - f) - (kingAhead ? 1 : 0) + (enemyToMove ? 1 : 0), 0);
        }
        const int z = Q - forward * stops;
        st.kingSum[o] += 2 * (ManhattanDistance(ko, z) + KingDistance(ko, z));
        st.kingSum[c] += ManhattanDistance(kc, z);
        for (const RaceEntry& e : st.races[c]) {
            const int a = enemyToMove || (ManhattanDistance(ko, sq) == 1 && ManhattanDistance(ko, e.pawn) == 1) ? 1 : 0;
            auto onDiagonal = [&](int x) {
                return IsDiagonal(DirectionBetween(ko, x)) && KingDistance(ko, x) >= 2 ? 1 : 0;
            };
            const int span = KingDistance(Q, e.promotion);
            // Two pawns beat a lone king when they stand far enough apart and, whichever the king
            // takes first, the other promotes before it can get back. The distance to the captured
            // pawn is part of the king's journey.
            if (std::min(m, e.moves) <= span - (span == 2 ? 1 : 0) &&
                e.moves < KingDistance(sq, e.promotion) - a + onDiagonal(sq) + KingDistance(ko, sq) &&
                m < KingDistance(e.pawn, Q) - a + onDiagonal(e.pawn) + KingDistance(ko, e.pawn)) {
                const bool pSlower = m >= e.moves;
                const int moves = (pSlower ? m : e.moves) + std::min(stops, e.stops);
                Fastest& fast = st.fastest[c];
                // A pair win carries no shift, so it replaces a halved single runner even when it
                // needs more moves.
                if (moves < fast.moves || fast.shift != 0)
                    fast = pSlower ? Fastest{moves, sq, Q, 0} : Fastest{moves, e.pawn, e.promotion, 0};
            }
        }
        // Stored after the loop so that the pawn is not paired with itself.
        st.races[c].push_back({sq, Q, m, stops});
        if (b.enPriseLoss[sq]) {
            v += kPassedValueWeak[m];
        } else {
            v += kPassedValue[m];
            if (PawnCountAt(c, sq) || PawnCountAt(c, front)) {
                v += kDefendedPasser[r];
                st.kingSum[o] += 2 * ManhattanDistance(ko, z);
            } else if (b.pieceKind[front] == kEmpty && r < 6 && PawnCountAt(c, front + forward)) {
                v += kNextSquareDefendable[r];
            } else if (caught && KingDistance(kc, sq) >= KingDistance(ko, sq) - (enemyToMove ? 1 : 0) + 2) {
                // Swaps the full value already added for the weak one: m = 2 falls from 137 to 70.
                v += kPassedValueWeak[m] - kPassedValue[m];
                st.kingSum[o] += ManhattanDistance(ko, z) + KingDistance(ko, z);
            }
        }
        if (enemyOnFront) v -= 12;
    } else {
        if (!ownAdjacent) v -= kIsolatedValue[f] + 4;
        if (!pawnAhead) {
            const int nearest = LowestRankFrom(enemyAdjacent, r + 1, 8);
            // A candidate: no enemy neighbour lies ahead, or the square it guards has at least as
            // much support as attack.
            if (nearest == 8 || T(nearest - 1) <= S(nearest - 1)) {
                // Relative ranks 1 and 2 both earn 12; ranks 3 and 4 earn 20 and 24.
                v += (r - (r == 2 ? 1 : 0) + 2) * 4;
                st.kingSum[o] += ManhattanDistance(ko, t);
                st.kingSum[c] += KingDistance(kc, t);
                const int reach = std::min(KingDistance(ko, Q), KingDistance(ko, front));
                st.races[c].push_back({sq, Q, 11 - r, std::max(11 - r - reach + (enemyToMove ? 1 : 0), 0)});
            }
        }
    }
    if (const int loss = b.enPriseLoss[sq]) {
        const bool strongerFront = Signature(o, front) > Signature(c, front) || b.pieceKind[front] != kEmpty;
        // The 128 marks a pawn under attack by pieces rather than pawns that also cannot step
        // forward freely.
        g_eval.threatTrackers[c][1] += loss + (!PawnCountAt(o, sq) && strongerFront ? 128 : 0);
        v -= 6;
    }
    st.total[c] += v;
}

bool Sees(int from, int to) { return from == to || LineIsClear(from, to); }

// Value of the race between the fastest pawns from White's view, 0 when it is undecided. A lead of
// two moves wins outright; closer races turn on who promotes first and whether the new queen
// strikes at once.
int RaceValue(const State& st, bool whiteToMove)
{
    const Fastest& w = st.fastest[kWhite];
    const Fastest& k = st.fastest[kBlack];
    const bool hasW = w.moves < 99, hasB = k.moves < 99;
    if (!hasW && !hasB) return 0;
    const int white = hasW ? kUnstoppable[std::min(w.moves, 7)] >> w.shift : 0;
    const int black = hasB ? kUnstoppable[std::min(k.moves, 7)] >> k.shift : 0;
    if (!hasB) return white;
    if (!hasW) return -black;
    const int x = std::min(w.moves, 7) - std::min(k.moves, 7);
    if (x <= -2) return white;
    if (x >= 2) return -black;
    EngineBoard& b = g_board;
    const uint8_t kindW = b.pieceKind[w.pawn], kindB = b.pieceKind[k.pawn];
    // Both runners are lifted off so that they do not block the lines of the new queens. The board
    // is shared, so there must be no return before the two restoring lines.
    b.pieceKind[w.pawn] = b.pieceKind[k.pawn] = kEmpty;
    const int wk = b.pieceList[kWhite][0], bk = b.pieceList[kBlack][0];
    const int Qw = w.promotion, Qb = k.promotion;
    auto count = [&](int colour, int sq) { return b.attackMap[colour].entry[sq].attackerCount; };
    // The new queen strikes by a line to the enemy king, or by a line to the other promotion
    // square when that square is not better covered by the enemy.
    const bool whiteStrikes = Sees(Qw, bk) || (count(kBlack, Qb) <= count(kWhite, Qb) && Sees(Qw, Qb));
    const bool blackStrikes = Sees(Qb, wk) || (count(kWhite, Qw) <= count(kBlack, Qw) && Sees(Qb, Qw));
    int value = 0;
    // With 3 moves against 4 and Black to move, White still promotes first, but only one ply
    // ahead, so it needs a strike. At equal counts the side to move is the one that promotes
    // first.
    if (x == -1)
        value = whiteToMove || whiteStrikes ? white : 0;
    else if (x == 0)
        value = whiteToMove ? (whiteStrikes ? white : 0) : (blackStrikes ? -black : 0);
    else
        value = !whiteToMove || blackStrikes ? -black : 0;
    b.pieceKind[w.pawn] = kindW;
    b.pieceKind[k.pawn] = kindB;
    return value;
}

// Without unstoppable pawns: the kings' walks to the stop squares of the
// other side's race entries.
void RaceDistances(State& st, int c)
{
    const EngineBoard& b = g_board;
    const int o = Enemy(c);
    // The king walks from entry to entry, so each leg starts at the previous stop square and the
    // order of the entries matters.
    int origin = b.pieceList[o][0];
    for (const RaceEntry& e : st.races[c]) {
        // A candidate's `stops` may reach 10, so the cap of 4 keeps the square on the board.
        const int z = e.promotion - PawnForward(c) * std::min(e.stops, 4);
        // 99 exceeds any own distance sum, which switches off the tempo term against this colour's
        // pawns in EvalPawnEnding.
        if (PawnCountAt(c, e.pawn) && e.moves < 7) st.enemyDistance[c] = 99;
        const int y = KingDistance(origin, z);
        origin = z;
        int sumOwn = 0, sumOther = 0;
        for (int side = 0; side < 2; ++side) {
            FOR_EACH_SLOT_DOWN(slot, b.pawnSlots[side] & b.slotMask[side])
            {
                const int q = b.pieceList[side][slot];
                st.kingSum[o] += ManhattanDistance(z, q);
                (side == c ? sumOwn : sumOther) += KingDistance(z, q);
            }
        }
        if (PawnCount(c) >= 2) {
            st.ownDistance[o] = std::max(st.ownDistance[o], y + sumOther);
            st.enemyDistance[c] = std::max(st.enemyDistance[c], y + sumOwn);
        }
    }
}

void ScoreAllPawns(State& st, bool whiteToMove, bool blackToMove)
{
    const EngineBoard& b = g_board;
    for (int c = 0; c < 2; ++c)
        FOR_EACH_SLOT_DOWN(slot, b.pawnSlots[c] & b.slotMask[c])
    ScorePawn(st, c, b.pieceList[c][slot], whiteToMove, blackToMove);
}

} // namespace

// Race value alone, from White's view whichever side moves. Scoring the pawns adds to the threat
// trackers, so they are saved and put back for the caller.
int PawnRaceValue(int side)
{
    const int trackers[2] = {g_eval.threatTrackers[kWhite][1], g_eval.threatTrackers[kBlack][1]};
    State st;
    ScoreAllPawns(st, side == kWhite, side == kBlack);
    g_eval.threatTrackers[kWhite][1] = trackers[kWhite];
    g_eval.threatTrackers[kBlack][1] = trackers[kBlack];
    return RaceValue(st, side == kWhite);
}

// Full score from the view of `side`, added to `lazy`; a drawn pattern returns 0 and sets its flag
// instead. At least one pawn must be on the board, because the king sums are divided by the pawn
// count.
int EvalPawnEnding(int side, int lazy, int strong, int weak, uint32_t& flags)
{
    EngineBoard& b = g_board;
    // ScorePawn only adds to these, so they have to start at zero.
    g_eval.threatTrackers[kWhite][1] = g_eval.threatTrackers[kBlack][1] = 0;
    if (RookPawnDraw(strong, weak)) {
        flags |= kResultDrawnEnding;
        return 0;
    }
    const bool whiteToMove = side == kWhite, blackToMove = side == kBlack;
    State st;
    ScoreAllPawns(st, whiteToMove, blackToMove);

    int sum = RaceValue(st, whiteToMove);
    if (st.fastest[kWhite].moves == 99 && st.fastest[kBlack].moves == 99) {
        RaceDistances(st, kWhite);
        RaceDistances(st, kBlack);
    }
    const int wk = b.pieceList[kWhite][0], bk = b.pieceList[kBlack][0];
    const int n = PawnCount(kWhite) + PawnCount(kBlack);
    sum += st.total[kWhite] - st.total[kBlack] + 4 * (st.freePath[kWhite] - st.freePath[kBlack]);
    sum += -8 * st.kingSum[kWhite] / n + 8 * st.kingSum[kBlack] / n;
    sum += kKingEndgameBase[wk] - kKingEndgameBase[bk];
    const int nb = PawnCount(kBlack), nw = PawnCount(kWhite);
    if (nb > 0) {
        // How much farther Black's king is from Black's pawns than White's king is. With two
        // pawns, sums 9 and 4 and White to move, d2 = 9 - 4 + 2 = 7, which passes 4 and yields 33
        // + 8 * 3 = 57.
        const int d2 = st.ownDistance[kBlack] - st.enemyDistance[kBlack] + (whiteToMove ? nb : 0);
        if (d2 >= 2 * nb) sum += kTempo[2 * nb - 1] + 8 * (d2 / nb);
    }
    if (nw > 0) {
        const int d1 = st.ownDistance[kWhite] - st.enemyDistance[kWhite] + (blackToMove ? nw : 0);
        if (d1 >= 2 * nw) sum += kTempo[2 * nw] - 8 * (d1 / nw);
    }
    // Opposition by parity: kings two apart on a file give k = 2 with White to move, worth -54,
    // and k = 1 with Black to move, worth +54.
    const int k = std::abs(RankOf(wk) - RankOf(bk)) + std::abs(FileOf(wk) - FileOf(bk)) - (blackToMove ? 1 : 0);
    const int fw = st.freePath[kWhite], fb = st.freePath[kBlack];
    // Equal free steps keep the parity of k. Otherwise the added number is rounded so that the
    // index comes out odd when White has more steps and even when Black has: fw = 3, fb = 2, k = 4
    // gives 4 + 3 = 7, worth +15. The caps 13 and 14 preserve that parity.
    if (fw == fb)
        sum += kTempo[std::min(k + 2 * fw, 16)];
    else if (fw > fb)
        sum += kTempo[std::min(k + ((k & 1) ? fb & ~1 : fb | 1), 13)];
    else
        sum += kTempo[std::min(k + ((k & 1) ? fw | 1 : fw & ~1), 14)];
    // Being the only side with pawns counts as near winning only once the score already favours
    // that side by more than 64.
    if (nb > 0 && nw == 0 && sum < -64) sum -= 400;
    if (nb == 0 && nw > 0 && sum > 64) sum += 400;
    sum += (b.material[kWhite] - b.material[kBlack]) / 4;
    return lazy + (side == kWhite ? sum : -sum);
}

} // namespace quendra

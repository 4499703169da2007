/*
 * Learns from cut-offs which quiet moves to try early, judges whether a move just made deserves an
 * extension, and tests for repetitions. A cut-off feeds the counters in g_ordering, from which the
 * ratio byte is recomputed. These updates read the moving piece from g_board, so they must run
 * with the move not made or taken back. AssessMoveForExtension needs the board after the move and
 * leaves its results in g_assessment, g_moveGain and the current ply's flags. The repetition tests
 * join game record and search stack at g_search.rootGamePly, which must be set first.
 */
#include "engines/quendra/MoveOrdering.h"

#include <algorithm>
#include <cstring>

#include "engines/quendra/ExchangeLoss.h"
#include "engines/quendra/ExchangeTables.h"
#include "engines/quendra/HashKeys.h"
#include "engines/quendra/MoveGeneration.h"
#include "engines/quendra/QuietOrdering.h"
#include "engines/quendra/Search.h"

namespace quendra {

MoveOrderingTables g_ordering;
MoveAssessment g_assessment;
int16_t g_moveGain[kMaxSearchPly + 2];

namespace {

// Three cut-offs in four tries give 256 * 3 / 4 = 192. Zero tries are read as one, which keeps the
// division defined.
void Recompute(int index)
{
    const uint32_t tries = g_ordering.tries[index] ? g_ordering.tries[index] : 1;
    // Equal counts would give 256, which does not fit the byte.
    g_ordering.ratio[index] = static_cast<uint8_t>(std::min<uint32_t>(255, 256u * g_ordering.cutoffs[index] / tries));
}

// The sum is an int because the 16-bit counter could wrap. Passing 60000 halves the counters of
// both colours together, and rounding up keeps a count of 1 from vanishing. The entry ends the
// call at 60000 or less, below both killer values.
void AddHistory(int index, int amount)
{
    const int sum = g_ordering.history[index] + amount;
    g_ordering.history[index] = static_cast<uint16_t>(std::min(sum, 65535));
    if (sum > kHistoryHalvingLimit)
        for (uint16_t& c : g_ordering.history)
            c = static_cast<uint16_t>((c + 1) / 2);
}

int16_t Clamp16(int value) { return static_cast<int16_t>(std::clamp(value, -32767, 32767)); }

int CurrentStackIndex() { return static_cast<int>(g_board.currentPly - g_board.searchStack); }

} // namespace

void ClearMoveOrderingTables()
{
    std::memset(&g_ordering, 0, sizeof g_ordering);
    std::fill(std::begin(g_ordering.tries), std::end(g_ordering.tries), uint16_t{1});
}

void ScaleMoveOrderingTables()
{
    for (int i = 0; i < kHistoryEntries; ++i) {
        // History rounds down, so counts below 4 are forgotten. Tries and cut-offs round up: 5
        // tries and 1 cut-off become 2 and 1.
        g_ordering.history[i] = static_cast<uint16_t>(g_ordering.history[i] / 4);
        g_ordering.tries[i] = static_cast<uint16_t>((g_ordering.tries[i] + 3) / 4);
        g_ordering.cutoffs[i] = static_cast<uint16_t>((g_ordering.cutoffs[i] + 3) / 4);
        Recompute(i);
    }
    std::memset(g_ordering.killer, 0, sizeof g_ordering.killer);
}

void AgeHistory()
{
    for (uint16_t& c : g_ordering.history)
        c = static_cast<uint16_t>((c + 1) / 2);
}

void ScoreQuietMoves(int side, MoveListEntry* first, MoveListEntry* end)
{
    QuietOrdering(side).ScoreEntries(first, end);
}

void UpdateAfterCutoff(int stackIndex, int depth, MoveListEntry* first, MoveListEntry* cutMove)
{
    const int side = g_board.sideToMove;
    const EngineMove move = cutMove->move;
    const uint16_t index = static_cast<uint16_t>(HistoryIndex(move));
    // Killers hold the index without colour. The test against [0] keeps a repeated killer from
    // filling both places.
    if (stackIndex >= 0 && stackIndex < kKillerPlies && g_ordering.killer[stackIndex][0] != index) {
        g_ordering.killer[stackIndex][1] = g_ordering.killer[stackIndex][0];
        g_ordering.killer[stackIndex][0] = index;
    }
    const int coloured = side * kHistoryHalf + index;
    AddHistory(coloured, depth * depth);
    g_ordering.tries[coloured] = static_cast<uint16_t>(g_ordering.tries[coloured] + depth);
    g_ordering.cutoffs[coloured] = static_cast<uint16_t>(g_ordering.cutoffs[coloured] + depth);
    // The limit of 65469 leaves room to add 66 before 16 bits overflow. Both counts are halved
    // together so that the ratio survives.
    if (g_ordering.tries[coloured] > kTriesHalvingLimit) {
        g_ordering.tries[coloured] = static_cast<uint16_t>((g_ordering.tries[coloured] + 1) / 2);
        g_ordering.cutoffs[coloured] = static_cast<uint16_t>((g_ordering.cutoffs[coloured] + 1) / 2);
    }
    Recompute(coloured);
    // Only the tries of these moves grow, so their ratio falls: 4 cut-offs in 8 tries give 128,
    // and a failure at depth 8 makes that 4 in 16, or 64. Two pieces of one kind going to the same
    // square share an index.
    for (MoveListEntry* e = first; e < cutMove; ++e) {
        if (!IsQuietKind(MoveKindOf(e->move)) || e->score == kIllegalMoveScore || e->score >= depth + kHashMoveScore)
            continue;
        const int other = ColouredHistoryIndex(side, e->move);
        const int tries = g_ordering.tries[other] + depth;
        if (tries >= kTriesHalvingLimit + 1) {
            g_ordering.tries[other] = static_cast<uint16_t>((tries + 1) / 2);
            g_ordering.cutoffs[other] = static_cast<uint16_t>((g_ordering.cutoffs[other] + 1) / 2);
        } else {
            g_ordering.tries[other] = static_cast<uint16_t>(tries);
        }
        Recompute(other);
    }
}

void UpdateAfterRootIteration(EngineMove best, int colour, int depth)
{
    if (!best || !IsQuietKind(MoveKindOf(best))) return;
    AddHistory(ColouredHistoryIndex(colour, best), depth * depth);
}

namespace {
// The exchange losses of the colour's hanging pieces that the piece on
// `square` attacks.
int HangingLossAttackedBy(int square, int colour)
{
    const EngineBoard& b = g_board;
    const int mover = Enemy(colour);
    const uint32_t bit = b.slotBitOfSquare[square];
    int loss = 0;
    FOR_EACH_SLOT_DOWN(slot, b.hangingSlots[colour] & b.slotMask[colour])
    {
        const int target = b.pieceList[colour][slot];
        if (b.attackMap[mover].entry[target].attackerSlots & bit) loss += b.enPriseLoss[target];
    }
    return loss;
}
} // namespace

namespace {
// No pawn of either colour stands in front of the pawn on `square` on its
// file, and no enemy pawn on a neighbouring file from two squares in front
// on. Read from the per-file pawn rank bits (the outer files are always
// empty), the pawn on its rank 1 to 6.
bool PawnPathFree(int colour, int square)
{
    const EngineBoard& b = g_board;
    const int file = FileOf(square) + 1;
    const int rank = RankOf(square);
    // Ranks count from 0. A white pawn on rank 3 tests bits 4 and up on its file and 5 and up
    // beside it; a black pawn on rank 4 tests bits 0 to 3 and 0 to 2. An enemy pawn diagonally in
    // front is left out, as it already attacks this pawn.
    const unsigned inFront = colour == kWhite ? 0xFEu << rank : (1u << rank) - 1;
    const unsigned twoInFront = colour == kWhite ? 0xFCu << rank : (1u << rank >> 1) - 1;
    const uint8_t* enemy = b.pawnFiles[Enemy(colour)];
    return !((b.pawnFiles[kWhite][file] | b.pawnFiles[kBlack][file]) & inFront) &&
        !((enemy[file - 1] | enemy[file + 1]) & twoInFront);
}
} // namespace

void AssessMoveForExtension(int mover, int destination, int alpha, NodeType nodeType, bool hashOrResearch)
{
    EngineBoard& b = g_board;
    const int opponent = Enemy(mover);
    SearchPly& ply = *b.currentPly;
    const int stack = CurrentStackIndex();
    const int balance = (b.hangingTotal[opponent] - b.savedHangingTotal[opponent]) -
        (b.hangingTotal[mover] - b.savedHangingTotal[mover]);
    g_assessment.threatBalance = balance;
    const int net = balance + b.lastMoveGain;
    const int gain = b.lastMoveGain - b.enPriseLoss[destination];
    g_moveGain[stack] = Clamp16(gain);
    int pending;
    // 12.1 also counts a move that wins outright with the balance in its favour.
    const bool positive = kVariant121 ? net >= 1 || (gain >= 0 && b.lastMoveGain != 0 && net >= 0)
                                      : gain >= 0 && (net > 0 || (net == 0 && b.lastMoveGain != 0));
    if (positive) {
        // Outside 12.1, a net of 50 with gain 0 gives 8, a quarter of a ply, while a net above 128
        // or a gain above 0 gives 16. In 12.1 the size of the net alone decides.
        if constexpr (kVariant121)
            pending = net > 128 ? 16 : 8;
        else
            pending = gain == 0 && net <= 128 ? 8 : 16;
    } else {
        pending = net <= -192 ? -16 : net < 0 ? -8 : 0;
    }
    g_assessment.pendingExtension = pending;
    if (pending > 0) {
        const int before = (&ply - 1)->staticEval;
        constexpr int kQuietMargin = kVariant121 ? 32 : 24;
        // The flag is left out when the earlier score already clears alpha by more than the
        // margin, or when the winnings cannot lift it above alpha. With alpha 100 and margin 24, a
        // score of 130 skips since 106 is above 100; a score of 50 with balance and move gain of
        // 20 each skips since 90 falls short.
        bool skip = before - kQuietMargin > alpha || before + balance + b.lastMoveGain <= alpha ||
            before + b.hangingTotal[opponent] + b.lastMoveGain <= alpha;
        if (kVariant121 && !skip && gain < 0)
            skip = before + b.hangingTotal[opponent] - b.enPriseLoss[destination] -
                    HangingLossAttackedBy(destination, opponent) + b.lastMoveGain <=
                alpha;
        if (!(nodeType != NodeType::Pv && !hashOrResearch && skip)) ply.flags |= kPlyGain;
    }
    if (b.pieceKind[destination] == kPawn) {
        const int steps = 7 - RelativeRank(mover, destination);
        // Steps 1 to 4 are relative ranks 6 down to 3, which keeps the square within the ranks
        // PawnPathFree accepts.
        if (steps >= 1 && steps <= 4 && (!b.enPriseLoss[destination] || nodeType == NodeType::Pv || hashOrResearch) &&
            PawnPathFree(mover, destination)) {
            ply.flags |= kPlyPassedPawn;
            if (steps <= 2) ply.flags |= kPlyPassedPawnNear;
        }
    }
}

namespace {
// Game ply from which positions may be compared: the last irreversible move,
// and never across a null move of the search.
int FirstComparablePly()
{
    const EngineBoard& b = g_board;
    int limit = b.reversiblePlyStart;
    const int root = g_search.rootGamePly;
    // Scanning down from the newest entry finds the latest null move. Game ply root + k is stack
    // entry k + 1 in PositionMatches, so comparison starts just after the null move's entry.
    for (int k = CurrentStackIndex(); k >= 1; --k)
        if (b.searchStack[k].move == kNullMove) {
            limit = std::max(limit, root + k);
            break;
        }
    return limit;
}

bool PositionMatches(int gamePly, uint32_t key0, uint32_t key1)
{
    const EngineBoard& b = g_board;
    const int root = g_search.rootGamePly;
    // With the root at game ply 40, ply 42 is read from stack entry 3 and ply 39 from the game
    // record.
    const uint32_t* key = gamePly >= root ? b.searchStack[gamePly - root + 1].hashKey : b.gameRecord[gamePly].hashKey;
    return key[0] == key0 && key[1] == key1;
}

int FindEarlier(int fromPly, uint32_t key0, uint32_t key1)
{
    const int limit = FirstComparablePly();
    // Steps of two visit positions with the same side to move; the test against 0 covers a game
    // too short for the starting ply.
    for (int q = fromPly; q >= limit && q >= 0; q -= 2)
        if (PositionMatches(q, key0, key1)) return 1;
    return 0;
}
} // namespace

int IsRepetition()
{
    const EngineBoard& b = g_board;
    return FindEarlier(b.plyCount - 4, b.hashKey[0], b.hashKey[1]);
}

int CountRepetitions()
{
    const EngineBoard& b = g_board;
    const int limit = FirstComparablePly();
    int count = 0;
    for (int q = b.plyCount - 4; q >= limit && q >= 0; q -= 2)
        count += PositionMatches(q, b.hashKey[0], b.hashKey[1]) ? 1 : 0;
    return count;
}

int MoveRepeatsPosition(EngineMove move)
{
    const EngineBoard& b = g_board;
    const int from = MoveFrom(move), to = MoveTo(move);
    const int kind = b.pieceKind[from], colour = b.pieceColour[from];
    if (kind == kEmpty || colour > 1) return 0;
    // The key after the move is formed without making it, by exchanging the piece's terms for its
    // two squares. This fits a move of one piece that captures nothing.
    const uint32_t key0 = b.hashKey[0] ^ kHashKeys.piece[kind][colour][from][0] ^ kHashKeys.piece[kind][colour][to][0];
    const uint32_t key1 = b.hashKey[1] ^ kHashKeys.piece[kind][colour][from][1] ^ kHashKeys.piece[kind][colour][to][1];
    // The move would lead to ply plyCount + 1, and four plies before that is plyCount - 3.
    return FindEarlier(b.plyCount - 3, key0, key1);
}

int PawnPromotionThreat(int side, int, int margin)
{
    const EngineBoard& b = g_board;
    const int pawnSide = Enemy(side);
    const int seventh = pawnSide == kWhite ? 6 : 1;
    const unsigned candidates = b.pawnsOnRank[pawnSide][seventh] & b.pawnSlots[pawnSide] & b.slotMask[pawnSide];
    FOR_EACH_SLOT_DOWN(slot, candidates)
    {
        const int square = b.pieceList[pawnSide][slot];
        const int ahead = square + PawnForward(pawnSide);
        const bool lastRank = RankOf(ahead) == 0 || RankOf(ahead) == 7;
        int gain;
        if (b.pieceKind[ahead] != kEmpty) {
            gain = (b.enPriseLoss[ahead] - 128) >> (lastRank ? 0 : 1);
        } else {
            gain = lastRank ? 1120 : 560;
            const AttackEntry& own = b.attackMap[pawnSide].entry[ahead];
            const AttackEntry& other = b.attackMap[side].entry[ahead];
            // An attacked square is judged as an exchange in which the promoting pawn joins its
            // side's attackers: an outcome of 900 gives 772, under the cap of 1120. An unattacked
            // square keeps the full value.
            if (other.attackSignature) {
                const int outcome = ExchangeOutcomeValue(own.attackSignature + own.xrayWeight + kAttackWeight[kPawn],
                                                         other.attackSignature + other.xrayWeight);
                gain = std::min(gain, outcome - 128);
            }
        }
        // The first pawn to beat the margin ends the scan, so the result need not be the largest
        // gain.
        if (gain > margin) return gain;
    }
    return 0;
}

} // namespace quendra

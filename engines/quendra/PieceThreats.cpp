// What each side stands to lose through the tactics visible in the attack
// maps: pieces en prise, pieces without an escape, pins and skewers along
// enemy lines, and defenders guarding more than one piece.
#include "engines/quendra/EvaluationTerms.h"
#include "engines/quendra/ExchangeTables.h"
#include "engines/quendra/Geometry.h"
#include "engines/quendra/SquareSets.h"

#if defined(__SSE2__)
#include "engines/quendra/SlotLanes.h"
#endif

namespace quendra {

namespace {

// Bit d set when line direction d leads to higher square numbers.
constexpr unsigned kRaysLeadingUp = [] {
    unsigned up = 0;
    for (int d = 0; d < 8; ++d)
        up |= unsigned{RayLeadsUp(d)} << d;
    return up;
}();

// The signature bits of attackers of the kind itself.
constexpr unsigned kSameKindField[7] = {0, 0x0c00, 0x0300, 0x00c0, 0x0030, 0x000e, 0x0001};

unsigned Total(const AttackEntry& e) { return e.attackSignature + e.xrayWeight; }

int Kept(unsigned defenders, unsigned attackers) { return ExchangeOutcomeValue(defenders, attackers); }

// The two largest threats against the side being evaluated and its en-prise
// shift, held in registers while its pieces are scored and written back once:
// the same values RecordThreat would leave.
class ThreatTally {
public:
    explicit ThreatTally(int colour)
        : first_(g_eval.threatTrackers[colour][0]), second_(g_eval.threatTrackers[colour][1]),
          shift_(g_eval.enPriseShift[colour])
    { }

    void Store(int colour) const
    {
        g_eval.threatTrackers[colour][0] = first_;
        g_eval.threatTrackers[colour][1] = second_;
    }

    int Shift() const { return shift_; }

    // Records the threat and returns what it costs the side's score.
    // Written as selects: which tracker a threat lands in varies from
    // position to position and would mispredict as a branch.
    int Charge(int value)
    {
        const int keptSecond = value > second_ ? value : second_;
        second_ = value > first_ ? first_ : keptSecond;
        first_ = value > first_ ? value : first_;
        return (value >> shift_) + 6;
    }

private:
    int first_, second_;
    const int shift_;
};

// Defender duty counters of the side being evaluated, per slot. Sixteen
// bits are ample (each slot adds at most 78 per defended piece) and halve the
// clearing.
struct DutyCounters {
    int16_t count[16] = {};
};

// One defender of q that would lose `loss` (> 0) if it left: the overload it
// adds. Halves and sixteenths of these positive values are taken by shifts.
int AccountDefender(int defenderSquare, int slot, int loss, DutyCounters& duty, ThreatTally& tally, int& acc)
{
    int overload = loss + (kPieceValue[g_board.pieceKind[defenderSquare]] >> 1);
    if (duty.count[slot] > 0) overload += loss + 16 * duty.count[slot];
    duty.count[slot] = static_cast<int16_t>(duty.count[slot] + (loss >> 4));
    if (const int hanging = g_board.enPriseLoss[defenderSquare]) acc -= tally.Charge(loss < hanging ? loss : hanging);
    return overload;
}

template <int colour>
int OverloadOf(int square, int kind, DutyCounters& duty, ThreatTally& tally, int& acc)
{
    const AttackEntry& a = g_board.attackMap[Enemy(colour)].entry[square];
    const AttackEntry& d = g_board.attackMap[colour].entry[square];
    const unsigned attackers = Total(a), defenders = Total(d);
    const int value = kPieceValue[kind];
    // The attackers stay the same for every defender that steps away.
    const unsigned attackerClass = ExchangeClassOf(attackers) << 7;
    auto kept = [attackerClass](unsigned remainingDefenders) {
        return 8 * kExchangeTables.exchangeOutcome[ExchangeClassOf(remainingDefenders) | attackerClass];
    };
    int overload = 0;
    bool stopped = false;
    FOR_EACH_SLOT_DOWN(slot, d.attackerSlots & ~1u)
    {
        const int from = g_board.pieceList[colour][slot];
        const int defenderKind = g_board.pieceKind[from];
        const int loss = value - kept(defenders - kAttackWeight[defenderKind]);
        if (loss > 0) {
            overload += AccountDefender(from, slot, loss, duty, tally, acc);
        } else if (kSameKindField[defenderKind] >= defenders) {
            stopped = true;
            break;
        }
    }
    if (!stopped && (d.xraySlots & ~1u)) {
        const int loss = value - kept(defenders - 2);
        if (loss > 0) {
            FOR_EACH_SLOT_DOWN(slot, d.xraySlots & ~1u)
            {
                overload += AccountDefender(g_board.pieceList[colour][slot], slot, loss, duty, tally, acc);
            }
        }
    }
    return overload;
}

// Slot sets of the colour's pieces, the king aside, read from the enemy
// signatures on their squares.
struct ThreatenedSets {
    unsigned threatened;   // attacked or en prise
    unsigned lineAttacked; // attacked by a bishop, rook or queen (signature bits 1-7)
};

// The en-prise slots are the board's hanging slots (a slot's bit is set
// exactly while its piece's loss is not zero). For the attacked ones the enemy
// signature on each slot's square is read, a free slot's square folded onto
// the board and its bit dropped by the live mask.
template <int colour>
ThreatenedSets ThreatenedSlots(const AttackEntry* enemyAttacks)
{
    const EngineBoard& b = g_board;
    const uint8_t* squares = b.pieceList[colour];
    auto signatureAt = [&](int slot) { return enemyAttacks[squares[slot] & 63].attackSignature; };
#if defined(__SSE2__)
    // Eight signatures to a register, compared with zero and packed to one
    // mask bit per slot.
    const SlotLanes signatures = GatherSlotLanes(signatureAt);
    const unsigned attacked = ~ZeroSlots(signatures);
    const unsigned lineAttacked = ~ZeroSlots(KeepLaneBits(signatures, 0xFE));
#else
    // Without a branch, from the highest slot down so that each step only
    // doubles the mask and adds one bit.
    unsigned attacked = 0, lineAttacked = 0;
    for (int slot = 15; slot >= 0; --slot) {
        attacked = 2 * attacked + (signatureAt(slot) != 0);
        lineAttacked = 2 * lineAttacked + ((signatureAt(slot) & 0xFE) != 0);
    }
#endif
    const unsigned live = b.slotMask[colour] & ~1u;
    return {(attacked | b.hangingSlots[colour]) & live, lineAttacked & live};
}

// The first square of a nonempty set of squares on one ray from a square,
// the direction known only at run time: both scans are taken and one kept.
inline int FirstOfRaySet(int direction, uint64_t squares)
{
    const int lowest = __builtin_ctzll(squares), highest = 63 ^ __builtin_clzll(squares);
    return (kRaysLeadingUp >> direction) & 1 ? lowest : highest;
}

// What pins and skewers through a piece threaten: the largest gain behind it
// and the score the lines cost its side.
struct PinOutcome {
    int best;
    int penalty;
};

// Inlined into the threat walk to save a call frame around a usually short
// body.
template <int colour>
[[gnu::always_inline]] inline PinOutcome PinThreatOf(int q, uint64_t occupied)
{
    EngineBoard& b = g_board;
    constexpr int enemy = colour ^ 1;
    const AttackEntry& aq = b.attackMap[enemy].entry[q];
    const AttackEntry& dq = b.attackMap[colour].entry[q];
    const int valueAtQ = kPieceValue[b.pieceKind[q]];
    int best = 0, local = 0;
    FOR_EACH_SLOT_DOWN(slot, aq.attackerSlots & b.allSliders[enemy])
    {
        const int slider = b.pieceList[enemy][slot];
        const int d = DirectionBetween(slider, q);
        // The first piece behind q, by one bit scan rather than a walk of
        // varying length.
        const uint64_t behind = kRaySquares[d][q] & occupied;
        if (!behind) continue;
        const int t = FirstOfRaySet(d, behind);
        if (b.pieceColour[t] != colour) continue;
        const AttackEntry& at = b.attackMap[enemy].entry[t];
        const AttackEntry& dt = b.attackMap[colour].entry[t];
        const int targetKind = b.pieceKind[t];
        const int gain =
            kPieceValue[targetKind] - Kept(Total(dt), Total(at) + kAttackWeight[b.pieceKind[slider]] + aq.xrayWeight);
        if (gain <= 0) continue;
        if (gain > best) best = gain < 1248 ? gain : 1248;
        local -= ((valueAtQ + gain) >> 7) + 3;
        const bool attacksSlider = (b.attackMap[colour].entry[slider].attackerSlots & b.slotBitOfSquare[q]) != 0;
        if (b.enPriseLoss[slider] == 0 && !attacksSlider) {
            local -= 3;
            if (targetKind != kPawn && (dq.attackerSlots & b.slotBitOfSquare[t])) {
                const int y = valueAtQ - Kept(Total(dq) - kAttackWeight[targetKind], Total(aq));
                if (y >= 1) local -= (y + best) >> 6;
            }
        }
    }
    return {best, local};
}

// A pawn en prise escapes by stepping to a free square the colour holds at
// least as strongly as the enemy, or by capturing.
template <int colour>
int TrappedPawnLossOf(int e, int q)
{
    const EngineBoard& b = g_board;
    constexpr int enemy = colour ^ 1;
    const int front = q + PawnForward(colour);
    if (b.pieceKind[front] == kEmpty &&
        b.attackMap[colour].entry[front].attackSignature >= b.attackMap[enemy].entry[front].attackSignature)
        return 0;
    for (int i = 0; i < 2; ++i) {
        const int t = kGeometry.pawnCaptures[colour][q][i];
        if (t != 255 && b.pieceColour[t] == enemy) return 0;
    }
    return e;
}

template <int colour>
int TrappedPieceLossOf(int e, int q)
{
    EngineBoard& b = g_board;
    constexpr int enemy = colour ^ 1;
    const int kind = b.pieceKind[q];
    if (kind == kPawn) return TrappedPawnLossOf<colour>(e, q);
    int m = e;
    // 0 when the piece escapes to t; otherwise the loss left there.
    auto tryDestination = [&](int t) -> int {
        const int captured = b.pieceKind[t];
        const AttackEntry& ot = b.attackMap[enemy].entry[t];
        if (captured != kEmpty && (captured >= kind || (kind == kBishop && captured >= kKnight))) return 0;
        if (ot.attackerCount == 0) return 0;
        const AttackEntry& ct = b.attackMap[colour].entry[t];
        const int r = kPieceValue[kind] -
            Kept(Total(ct) - kAttackWeight[kind], ot.attackSignature + 8u * ot.xrayWeight) - kPieceValue[captured];
        if (r < m) {
            if (r < 1) return 0;
            m = r;
        }
        return m;
    };
    if (kind == kKnight || kind == kKing) {
        const uint8_t* targets = kind == kKnight ? kGeometry.knightTargets[q] : kGeometry.kingTargets[q];
        for (; *targets != 255; ++targets) {
            if (b.pieceColour[*targets] == colour) continue;
            if (tryDestination(*targets) == 0) return 0;
        }
        return m;
    }
    // Only the line directions the piece moves along, lowest first.
    for (unsigned lines = kLineDirections[kind]; lines; lines &= lines - 1) {
        const int d = __builtin_ctz(lines);
        for (int t = Step(d, q); t != 255; t = Step(d, t)) {
            if (b.pieceColour[t] == colour) break;
            if (tryDestination(t) == 0) return 0;
            if (b.pieceKind[t] != kEmpty) break;
        }
    }
    return m;
}

// The colour is a template argument so that the board look-ups by colour
// become fixed addresses. The threatened pieces are walked in three passes
// (pins, attacked pieces, en-prise pieces) so that which pass a piece falls
// in is a mask rather than a branch per piece; only the attacked pass updates
// the duty counters, and it keeps their order.
template <int colour>
int SideThreatsOf()
{
    EngineBoard& b = g_board;
    const AttackEntry* enemyAttacks = b.attackMap[Enemy(colour)].entry;
    // A piece neither attacked nor en prise loses nothing.
    const ThreatenedSets sets = ThreatenedSlots<colour>(enemyAttacks);
    const unsigned hanging = sets.threatened & b.hangingSlots[colour];
    // Only a slider attack can pin or skewer, and only a minor or major piece.
    // Signature bits 1-7 are set only while a bishop, rook or queen attacks
    // (no sum of pawn, knight and king weights reaches them).
    const unsigned pinnable = sets.lineAttacked &
        (b.knightSlots[colour] | b.bishopSlots[colour] | b.rookSlots[colour] | b.queenSlots[colour]);
    int16_t pinGain[16] = {}; // at most a queen's value
    int sum = 0;
    const uint64_t occupied = pinnable ? OccupiedSquares() : 0;
    // The pin and en-prise passes do not depend on the order of the slots
    // (the tally keeps the two largest threats whatever their order), so they
    // take the cheaper upward walk.
    FOR_EACH_SLOT_UP(slot, pinnable)
    {
        const int q = b.pieceList[colour][slot];
        const PinOutcome outcome = PinThreatOf<colour>(q, occupied);
        pinGain[slot] = static_cast<int16_t>(outcome.best);
        sum += outcome.penalty;
    }
    DutyCounters duty;
    ThreatTally tally(colour);
    FOR_EACH_SLOT_DOWN(slot, sets.threatened & ~hanging)
    {
        // Not en prise, so attacked: its defenders may be overloaded.
        const int q = b.pieceList[colour][slot];
        const int kind = b.pieceKind[q];
        if (!(enemyAttacks[q].attackSignature & kSameKindField[kind]) | (pinGain[slot] != 0)) {
            const int overload = OverloadOf<colour>(q, kind, duty, tally, sum);
            sum -= overload >> (tally.Shift() + 1);
        }
    }
    FOR_EACH_SLOT_UP(slot, hanging)
    {
        const int q = b.pieceList[colour][slot];
        const int e = b.enPriseLoss[q];
        const int pin = pinGain[slot];
        sum -= tally.Charge(e);
        if (pin >= e) {
            sum -= tally.Charge(e);
        } else {
            const int trapped =
                b.pieceKind[q] == kPawn ? TrappedPawnLossOf<colour>(e, q) : TrappedPieceLossOf<colour>(e, q);
            const int v = trapped > pin ? trapped : pin;
            if (v) sum -= tally.Charge(v);
        }
    }
    tally.Store(colour);
    return sum;
}

} // namespace

int PinThreat(int colour, int q, int& acc)
{
    const uint64_t occupied = OccupiedSquares();
    const PinOutcome outcome = colour == kWhite ? PinThreatOf<kWhite>(q, occupied) : PinThreatOf<kBlack>(q, occupied);
    acc += outcome.penalty;
    return outcome.best;
}

int TrappedPieceLoss(int colour, int e, int q)
{
    return colour == kWhite ? TrappedPieceLossOf<kWhite>(e, q) : TrappedPieceLossOf<kBlack>(e, q);
}

int ThreatsExceedMargin(int colour, int margin)
{
    EngineBoard& b = g_board;
    int first = -32767, second = -32767, firstSquare = -1;
    FOR_EACH_SLOT_DOWN(slot, b.hangingSlots[colour] & b.slotMask[colour])
    {
        const int q = b.pieceList[colour][slot];
        const int loss = b.enPriseLoss[q];
        if (loss > first) {
            second = first;
            first = loss;
            firstSquare = q;
        } else if (loss > second) {
            second = loss;
        }
    }
    if (margin >= first) return 0;
    const int m = margin > 0 ? margin : 0;
    if (second > m || TrappedPieceLoss(colour, first, firstSquare) > m) return 1;
    if (b.pieceKind[firstSquare] == kPawn ||
        !(b.attackMap[Enemy(colour)].entry[firstSquare].attackerSlots & b.allSliders[Enemy(colour)]))
        return 0;
    int scratch = 0;
    return PinThreat(colour, firstSquare, scratch) > m;
}

int EvalPieceThreats() { return SideThreatsOf<kWhite>() - SideThreatsOf<kBlack>(); }

} // namespace quendra

#include "engines/quendra/AttackMaps.h"

#include <cstddef>
#include <cstring>

#include "engines/quendra/ExchangeTables.h"
#include "engines/quendra/Geometry.h"

namespace quendra {

namespace {

// An attack entry read as one 64-bit word, so that adding or removing one
// attacker is a single addition: the signature, the slot masks and the counts
// each stay within their own field (a square has at most a few dozen
// attackers, and a slot bit is only added while clear and removed while set),
// so no carry or borrow crosses into the next field.
static_assert(sizeof(AttackEntry) == 8 && offsetof(AttackEntry, attackSignature) == 0 &&
                  offsetof(AttackEntry, attackerSlots) == 2 && offsetof(AttackEntry, xrayWeight) == 4 &&
                  offsetof(AttackEntry, attackerCount) == 5 && offsetof(AttackEntry, xraySlots) == 6,
              "the attack entry must keep the field layout its word arithmetic relies on");

constexpr uint64_t kOneAttacker = uint64_t{1} << 40;

// Word change of one direct attacker: weight, slot bit and count.
inline constexpr uint64_t DirectDelta(uint16_t weight, uint16_t bit)
{
    return weight | (uint64_t{bit} << 16) | kOneAttacker;
}

// Word change of one x-ray attacker: x-ray weight 2, slot bit and count.
inline constexpr uint64_t XrayDelta(uint16_t bit) { return (uint64_t{2} << 32) | kOneAttacker | (uint64_t{bit} << 48); }

template <int Sign>
inline void ApplyDelta(AttackEntry& e, uint64_t delta)
{
    uint64_t word;
    std::memcpy(&word, &e, sizeof word);
    if constexpr (Sign > 0)
        word += delta;
    else
        word -= delta;
    std::memcpy(&e, &word, sizeof word);
}

// Walk one ray of a slider beyond `square`: squares up to and including the
// first occupied one get the contribution (as an x-ray from the start when
// `xray`); when that piece moves along the ray's line the walk goes on as an
// x-ray.
template <int Sign>
[[gnu::always_inline]] inline void WalkRay(AttackMap& map, uint64_t directDelta, uint64_t xrayDelta, int square,
                                           int direction, bool xray)
{
    const uint8_t* step = kGeometry.step[direction];
    int t = step[square];
    if (!xray) {
        for (;; t = step[t]) {
            if (t == 255) break;
            ApplyDelta<Sign>(map.entry[t], directDelta);
            const int kind = g_board.pieceKind[t];
            if (kind != kEmpty) {
                MarkDirty(t);
                t = MovesAlong(kind, direction) ? step[t] : 255;
                break;
            }
        }
    }
    for (; t != 255; t = step[t]) {
        ApplyDelta<Sign>(map.entry[t], xrayDelta);
        const int kind = g_board.pieceKind[t];
        if (kind != kEmpty) {
            MarkDirty(t);
            if (!MovesAlong(kind, direction)) break;
        }
    }
}

// The direct rays of a slider on `square` in each of the directions.
template <int Sign>
void WalkRays(AttackMap& map, uint16_t weight, uint16_t bit, int square, unsigned directions)
{
    const uint64_t directDelta = DirectDelta(weight, bit);
    const uint64_t xrayDelta = XrayDelta(bit);
    for (; directions; directions &= directions - 1)
        WalkRay<Sign>(map, directDelta, xrayDelta, square, __builtin_ctz(directions), false);
}

// Slot bits of the pieces on squares, gathered for both colours at once:
// each bit is shifted by 16 times the piece's colour, so that White's land in
// the low half, Black's in the next, and an empty square (no colour, slot bit
// 0) adds nothing. The pieces are then marked dirty without a test per square.
static_assert(16 * kNoColour < 64, "an empty square's shift stays inside the word");
class DirtyPieces {
public:
    void Add(int square) { bits_ |= uint64_t{g_board.slotBitOfSquare[square]} << (16 * g_board.pieceColour[square]); }
    void MarkOnBoard() const
    {
        g_board.dirtySlots[kWhite] |= static_cast<uint16_t>(bits_);
        g_board.dirtySlots[kBlack] |= static_cast<uint16_t>(bits_ >> 16);
    }

private:
    uint64_t bits_ = 0;
};

template <int Sign>
void ApplyPieceAttacks(int square)
{
    const int kind = g_board.pieceKind[square];
    const int colour = g_board.pieceColour[square];
    AttackMap& map = g_board.attackMap[colour];
    const uint16_t bit = static_cast<uint16_t>(g_board.slotBitOfSquare[square]);
    const uint16_t weight = kAttackWeight[kind];
    const uint8_t* targets;
    switch (kind) {
    case kPawn: {
        const uint64_t delta = DirectDelta(weight, bit);
        DirtyPieces dirty;
        for (int i = 0; i < 2; ++i) {
            int t = kGeometry.pawnCaptures[colour][square][i];
            if (t == 255) continue;
            ApplyDelta<Sign>(map.entry[t], delta);
            dirty.Add(t);
        }
        dirty.MarkOnBoard();
        return;
    }
    case kKnight: targets = kGeometry.knightTargets[square]; break;
    case kKing: targets = kGeometry.kingTargets[square]; break;
    default: WalkRays<Sign>(map, weight, bit, square, kLineDirections[kind]); return;
    }
    const uint64_t delta = DirectDelta(weight, bit);
    DirtyPieces dirty;
    for (; *targets != 255; ++targets) {
        int t = *targets;
        ApplyDelta<Sign>(map.entry[t], delta);
        dirty.Add(t);
    }
    dirty.MarkOnBoard();
}

// A slider ray that reaches a square: its colour, direction, weight, slot
// bit and whether it arrives there as an x-ray.
struct RayThrough {
    uint8_t colour;
    uint8_t direction;
    bool xray;
    uint16_t weight;
    uint16_t bit;
};

// How a ray in the direction, arriving as an x-ray or not, goes on beyond a
// square holding `kind`: 0 it stops, 1 direct, 2 x-ray.
inline int Continuation(int direction, bool xray, int kind)
{
    if (kind == kEmpty) return xray ? 2 : 1;
    return MovesAlong(kind, direction) ? 2 : 0;
}

template <int Sign>
void ContinueBeyond(const RayThrough& ray, int square, int mode)
{
    if (mode == 0) return;
    WalkRay<Sign>(g_board.attackMap[ray.colour], DirectDelta(ray.weight, ray.bit), XrayDelta(ray.bit), square,
                  ray.direction, mode == 2);
}

// Turn a ray's course beyond a square from direct into x-ray (Sign 1) or back
// (Sign -1). Both cover the same squares, up to the first piece not moving
// along the line, and both are x-rays beyond the first occupied square, so
// only the squares up to that one change.
template <int Sign>
void RetypeRayBeyond(const RayThrough& ray, int square)
{
    AttackMap& map = g_board.attackMap[ray.colour];
    const uint64_t directToXray = XrayDelta(ray.bit) - DirectDelta(ray.weight, ray.bit);
    const uint8_t* step = kGeometry.step[ray.direction];
    for (int t = step[square]; t != 255; t = step[t]) {
        ApplyDelta<Sign>(map.entry[t], directToXray);
        if (g_board.pieceKind[t] != kEmpty) {
            MarkDirty(t);
            break;
        }
    }
}

// The slider on `square`: its rays off the line through `square` and `along`
// (both ways) and its direct attack on `along`.
template <int Sign>
void ApplySliderAttacksOffLine(int square, int along)
{
    const int kind = g_board.pieceKind[square];
    AttackMap& map = g_board.attackMap[g_board.pieceColour[square]];
    const uint16_t bit = static_cast<uint16_t>(g_board.slotBitOfSquare[square]);
    const uint16_t weight = kAttackWeight[kind];
    const int line = DirectionBetween(square, along);
    const unsigned bothWays = (1u << line) | (1u << Opposite(line));
    WalkRays<Sign>(map, weight, bit, square, kLineDirections[kind] & ~bothWays);
    ApplyDelta<Sign>(map.entry[along], DirectDelta(weight, bit));
}

} // namespace

void AddPieceAttacks(int square) { ApplyPieceAttacks<1>(square); }
void RemovePieceAttacks(int square) { ApplyPieceAttacks<-1>(square); }

void RemoveAttacksBeforeLineMove(int from, int to) { ApplySliderAttacksOffLine<-1>(from, to); }
void AddAttacksAfterLineMove(int from, int to) { ApplySliderAttacksOffLine<1>(to, from); }

unsigned g_repairedRayColours = 0;

namespace {

// Repairs the rays of the colour's sliders; the colour is a constant so that
// its entries, pieces and map are addressed straight off the board.
template <int Colour>
void RepairRaysOf(int square, int oldKind, int kind)
{
    const AttackEntry& e = g_board.attackMap[Colour].entry[square];
    if (!(e.attackSignature & 0xFE) && !e.xrayWeight) return;
    auto repair = [&](unsigned slots, bool xray) {
        FOR_EACH_SLOT_UP(slot, slots)
        {
            const int from = g_board.pieceList[Colour][slot];
            const int direction = DirectionBetween(from, square);
            const int before = Continuation(direction, xray, oldKind);
            const int after = Continuation(direction, xray, kind);
            if (before == after) continue;
            g_repairedRayColours |= 1u << Colour;
            // Most rays keep their course: the ray is only described once
            // it needs repairing.
            const RayThrough ray{static_cast<uint8_t>(Colour), static_cast<uint8_t>(direction), xray,
                                 kAttackWeight[g_board.pieceKind[from]], static_cast<uint16_t>(1u << slot)};
            if (before == 0)
                ContinueBeyond<1>(ray, square, after);
            else if (after == 0)
                ContinueBeyond<-1>(ray, square, before);
            else if (after == 2)
                RetypeRayBeyond<1>(ray, square);
            else
                RetypeRayBeyond<-1>(ray, square);
        }
    };
    repair(e.attackerSlots & g_board.allSliders[Colour], false);
    repair(e.xraySlots, true);
}

} // namespace

// Each ray whose course beyond the square changes is repaired at once: the
// walks beyond the square neither read nor change the square itself, whose
// entries are still being read.
void RepairRaysAndReplace(int square, int kind, int colour, uint32_t slotBit)
{
    const int oldKind = g_board.pieceKind[square];
    RepairRaysOf<kWhite>(square, oldKind, kind);
    RepairRaysOf<kBlack>(square, oldKind, kind);
    SetSquareContents(square, kind, colour, slotBit);
}

namespace {

// En-prise loss of the piece on the square from its owner's and the enemy's
// attack entries (the piece's kind is read only when the enemy attacks it).
inline int32_t EnPriseLossAt(const AttackEntry* own, const AttackEntry* enemy, int square)
{
    int32_t loss = 0;
    if (enemy[square].attackSignature) {
        const int outcome = ExchangeOutcomeValue(own[square].attackSignature + own[square].xrayWeight,
                                                 enemy[square].attackSignature + enemy[square].xrayWeight);
        const int value = kPieceValue[g_board.pieceKind[square]];
        if (outcome < value) loss = value - outcome;
    }
    return loss;
}

} // namespace

int32_t ComputeEnPriseLoss(int square)
{
    const int colour = g_board.pieceColour[square];
    return EnPriseLossAt(g_board.attackMap[colour].entry, g_board.attackMap[Enemy(colour)].entry, square);
}

namespace {

// The colour is a constant here so that the entries, squares and losses are
// all addressed straight off the board, leaving the registers to the loop.
template <int Colour>
void UpdateHangingPiecesOf()
{
    const unsigned dirty = g_board.dirtySlots[Colour] & g_board.slotMask[Colour] & ~1u;
    g_board.dirtySlots[Colour] = 0;
    if (!dirty) return;
    const AttackEntry* own = g_board.attackMap[Colour].entry;
    const AttackEntry* enemy = g_board.attackMap[Enemy(Colour)].entry;
    const uint8_t* squareOf = g_board.pieceList[Colour];
    // The totals change by the difference of each piece's new and old loss.
    int32_t total = g_board.hangingTotal[Colour];
    unsigned hanging = 0;
    FOR_EACH_SLOT_UP(slot, dirty)
    {
        const int square = squareOf[slot];
        const int32_t loss = EnPriseLossAt(own, enemy, square);
        const int32_t previousLoss = g_board.enPriseLoss[square];
        if (loss != previousLoss) {
            total += loss - previousLoss;
            g_board.enPriseLoss[square] = loss;
        }
        if (loss) hanging |= 1u << slot;
    }
    g_board.hangingTotal[Colour] = total;
    g_board.hangingSlots[Colour] = static_cast<uint16_t>((g_board.hangingSlots[Colour] & ~dirty) | hanging);
}

} // namespace

void UpdateHangingPieces()
{
    UpdateHangingPiecesOf<kWhite>();
    UpdateHangingPiecesOf<kBlack>();
}

uint32_t g_attackMapRebuilds = 0;

uint64_t g_lastAttackMapVersion = 0;

void RebuildAttackMaps()
{
    ++g_attackMapRebuilds;
    NewAttackMapVersion();
    for (int c = 0; c < 2; ++c)
        g_board.attackMap[c] = AttackMap{};
    for (int c = 0; c < 2; ++c) {
        FOR_EACH_SLOT_DOWN(slot, g_board.slotMask[c]) AddPieceAttacks(g_board.pieceList[c][slot]);
    }
}

int LineIsClear(int from, int to)
{
    int d = DirectionBetween(from, to);
    if (!IsLine(d)) return 0;
    for (int t = Step(d, from); t != to; t = Step(d, t)) {
        if (g_board.pieceKind[t] != kEmpty) return 0;
    }
    return 1;
}

} // namespace quendra

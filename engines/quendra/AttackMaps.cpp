#include "engines/quendra/AttackMaps.h"

#include "engines/quendra/ExchangeTables.h"
#include "engines/quendra/Geometry.h"

namespace quendra {

namespace {

inline void MarkDirty(int square)
{
    g_board.dirtySlots[g_board.pieceColour[square]] |= static_cast<uint16_t>(g_board.slotBitOfSquare[square]);
}

template <int Sign>
inline void ApplyDirect(AttackEntry& e, uint16_t weight, uint16_t bit)
{
    if constexpr (Sign > 0) {
        e.attackSignature = static_cast<uint16_t>(e.attackSignature + weight);
        e.attackerSlots |= bit;
        ++e.attackerCount;
    } else {
        e.attackSignature = static_cast<uint16_t>(e.attackSignature - weight);
        e.attackerSlots &= static_cast<uint16_t>(~bit);
        --e.attackerCount;
    }
}

template <int Sign>
inline void ApplyXray(AttackEntry& e, uint16_t bit)
{
    if constexpr (Sign > 0) {
        e.xrayWeight = static_cast<uint8_t>(e.xrayWeight + 2);
        e.xraySlots |= bit;
        ++e.attackerCount;
    } else {
        e.xrayWeight = static_cast<uint8_t>(e.xrayWeight - 2);
        e.xraySlots &= static_cast<uint16_t>(~bit);
        --e.attackerCount;
    }
}

// Walk a slider's ray beyond `square`: squares up to and including the first
// occupied one get the contribution; when that piece moves along the ray's
// line the walk goes on as an x-ray.
template <int Sign>
void WalkRay(AttackMap& map, uint16_t weight, uint16_t bit, int square, int direction, bool xray)
{
    const uint8_t* step = kGeometry.step[direction];
    for (int t = step[square]; t != 255; t = step[t]) {
        AttackEntry& e = map.entry[t];
        if (xray)
            ApplyXray<Sign>(e, bit);
        else
            ApplyDirect<Sign>(e, weight, bit);
        int kind = g_board.pieceKind[t];
        if (kind != kEmpty) {
            MarkDirty(t);
            if (!MovesAlong(kind, direction)) return;
            xray = true;
        }
    }
}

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
    case kPawn:
        for (int i = 0; i < 2; ++i) {
            int t = kGeometry.pawnCaptures[colour][square][i];
            if (t == 255) continue;
            ApplyDirect<Sign>(map.entry[t], weight, bit);
            if (g_board.pieceKind[t] != kEmpty) MarkDirty(t);
        }
        return;
    case kKnight: targets = kGeometry.knightTargets[square]; break;
    case kKing: targets = kGeometry.kingTargets[square]; break;
    default: {
        unsigned directions = kLineDirections[kind];
        for (int d = 0; d < 8; ++d) {
            if (directions & (1u << d)) WalkRay<Sign>(map, weight, bit, square, d, false);
        }
        return;
    }
    }
    for (; *targets != 255; ++targets) {
        int t = *targets;
        ApplyDirect<Sign>(map.entry[t], weight, bit);
        if (g_board.pieceKind[t] != kEmpty) MarkDirty(t);
    }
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

// How a ray goes on beyond a square holding `kind`: 0 it stops, 1 direct, 2 x-ray.
inline int Continuation(const RayThrough& ray, int kind)
{
    if (kind == kEmpty) return ray.xray ? 2 : 1;
    return MovesAlong(kind, ray.direction) ? 2 : 0;
}

template <int Sign>
void ContinueBeyond(const RayThrough& ray, int square, int mode)
{
    if (mode == 0) return;
    WalkRay<Sign>(g_board.attackMap[ray.colour], ray.weight, ray.bit, square, ray.direction, mode == 2);
}

} // namespace

void AddPieceAttacks(int square) { ApplyPieceAttacks<1>(square); }
void RemovePieceAttacks(int square) { ApplyPieceAttacks<-1>(square); }

void ReplaceSquareContents(int square, int kind, int colour, uint32_t slotBit)
{
    const int oldKind = g_board.pieceKind[square];
    RayThrough rays[32];
    int count = 0;
    for (int c = 0; c < 2; ++c) {
        const AttackEntry& e = g_board.attackMap[c].entry[square];
        if (!(e.attackSignature & 0xFE) && !e.xrayWeight) continue;
        unsigned direct = e.attackerSlots & g_board.allSliders[c];
        FOR_EACH_SLOT_DOWN(slot, direct)
        {
            int from = g_board.pieceList[c][slot];
            rays[count++] = {static_cast<uint8_t>(c), static_cast<uint8_t>(DirectionBetween(from, square)), false,
                             kAttackWeight[g_board.pieceKind[from]], static_cast<uint16_t>(1u << slot)};
        }
        FOR_EACH_SLOT_DOWN(slot, e.xraySlots)
        {
            int from = g_board.pieceList[c][slot];
            rays[count++] = {static_cast<uint8_t>(c), static_cast<uint8_t>(DirectionBetween(from, square)), true,
                             kAttackWeight[g_board.pieceKind[from]], static_cast<uint16_t>(1u << slot)};
        }
    }
    int before[32];
    int after[32];
    for (int i = 0; i < count; ++i) {
        before[i] = Continuation(rays[i], oldKind);
        after[i] = Continuation(rays[i], kind);
        if (before[i] != after[i]) ContinueBeyond<-1>(rays[i], square, before[i]);
    }
    g_board.pieceKind[square] = static_cast<uint8_t>(kind);
    g_board.pieceColour[square] = static_cast<uint8_t>(kind == kEmpty ? kNoColour : colour);
    g_board.slotBitOfSquare[square] = kind == kEmpty ? 0 : slotBit;
    for (int i = 0; i < count; ++i) {
        if (before[i] != after[i]) ContinueBeyond<1>(rays[i], square, after[i]);
    }
}

int32_t ComputeEnPriseLoss(int square)
{
    const int colour = g_board.pieceColour[square];
    const AttackEntry& own = g_board.attackMap[colour].entry[square];
    const AttackEntry& enemy = g_board.attackMap[Enemy(colour)].entry[square];
    if (!enemy.attackSignature) return 0;
    int outcome = ExchangeOutcomeValue(own.attackSignature + own.xrayWeight, enemy.attackSignature + enemy.xrayWeight);
    int value = kPieceValue[g_board.pieceKind[square]];
    return outcome < value ? value - outcome : 0;
}

void DropEnPriseLoss(int square)
{
    const int colour = g_board.pieceColour[square];
    g_board.hangingTotal[colour] -= g_board.enPriseLoss[square];
    g_board.hangingSlots[colour] &= static_cast<uint16_t>(~g_board.slotBitOfSquare[square]);
    g_board.enPriseLoss[square] = 0;
}

void UpdateHangingPieces()
{
    for (int colour = 0; colour < 2; ++colour) {
        unsigned dirty = g_board.dirtySlots[colour] & g_board.slotMask[colour] & ~1u;
        g_board.dirtySlots[colour] = 0;
        FOR_EACH_SLOT_DOWN(slot, dirty)
        {
            int square = g_board.pieceList[colour][slot];
            DropEnPriseLoss(square);
            int32_t loss = ComputeEnPriseLoss(square);
            if (loss) {
                g_board.enPriseLoss[square] = loss;
                g_board.hangingTotal[colour] += loss;
                g_board.hangingSlots[colour] |= static_cast<uint16_t>(1u << slot);
            }
        }
    }
}

void RebuildAttackMaps()
{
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

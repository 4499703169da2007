#include "engines/quendra/AttackMaps.h"
#include "engines/quendra/Geometry.h"
#include "engines/quendra/KingSafetyTables.h"

namespace quendra {

uint8_t g_kingThreatMask[16];

namespace {

constexpr unsigned kQueenField = 0x000e, kRookField = 0x0030, kBishopField = 0x00c0;

int LineCount(unsigned signaturePlusXray, unsigned field)
{
    const unsigned s = signaturePlusXray & field;
    return ((s >> 1) & 7) + ((s >> 4) & 3) + ((s >> 6) & 3);
}

// The enemy pieces in slots 0-7 attacking a neighbour of the king, directly
// or by x-ray.
unsigned NearAttackers(int king, const AttackMap& opp)
{
    unsigned attackers = 0;
    for (const uint8_t* n = kGeometry.kingTargets[king]; *n != 255; ++n)
        attackers |= opp.entry[*n].attackerSlots | opp.entry[*n].xraySlots;
    return attackers & 0xFFu;
}

// The colour is a template argument so that the board look-ups by colour
// become fixed addresses.
template <int colour>
int MateThreatOnKing()
{
    EngineBoard& b = g_board;
    constexpr int enemy = colour ^ 1;
    const int king = b.pieceList[colour][0];
    const AttackMap& own = b.attackMap[colour];
    const AttackMap& opp = b.attackMap[enemy];
    for (uint8_t& mask : g_kingThreatMask)
        mask = 0;

    unsigned blocked = 0, freeFlights = 0;
    // Neighbours without an enemy piece that the enemy attacks more often
    // than the king's side defends them: the squares a checker may land on.
    unsigned landings = 0;
    // Unrolled: the direction becomes a constant in each copy.
#pragma GCC unroll 8
    for (int d = 0; d < 8; ++d) {
        const int n = Step(d, king);
        if (n == 255) continue;
        const AttackEntry& e = opp.entry[n];
        const int kind = b.pieceKind[n];
        const int owner = b.pieceColour[n]; // an empty square has neither colour
        if (owner != enemy && e.attackerCount > own.entry[n].attackerCount) landings |= 1u << d;
        if (owner == colour) {
            blocked |= 1u << d;
            continue;
        }
        blocked |= (kBlockingKinds >> kind & 1) << d;
        if (!e.attackSignature) freeFlights |= 1u << d;
        const unsigned attackers = e.attackerSlots | e.xraySlots;
        if (attackers && !(attackers & (attackers - 1)))
            g_kingThreatMask[LowestSlot(attackers)] |= static_cast<uint8_t>(1u << d);
    }

    unsigned coverageUnion = 0;
    FOR_EACH_SLOT_UP(d, landings)
    {
        const int n = Step(d, king);
        const AttackEntry& e = opp.entry[n];
        const int defenders = own.entry[n].attackerCount;
        const bool straight = IsOrthogonal(d);
        const unsigned lineClass = straight ? b.orthogonalSliders[enemy] : b.diagonalSliders[enemy];
        const unsigned landers = e.attackerSlots & lineClass & b.slotMask[enemy];
        const unsigned total = e.attackSignature + e.xrayWeight;
        if (!landers || LineCount(total, kQueenField | (straight ? kRookField : kBishopField)) < defenders) continue;
        const bool heavySurvives = LineCount(total, kQueenField | kRookField) >= defenders;
        FOR_EACH_SLOT_DOWN(slot, landers)
        {
            const bool queen = b.pieceKind[b.pieceList[enemy][slot]] == kQueen;
            // A landing piece that stays on its square covers what it attacks
            // from there; one that will be taken covers only its line.
            unsigned coverage = kLineCheckCover[d];
            if (queen && (defenders <= 1 || heavySurvives))
                coverage = kQueenContactCover[blocked & 15][d];
            else if (!queen && straight && heavySurvives)
                coverage = kRookContactCover[d];
            if (((freeFlights ^ g_kingThreatMask[slot]) & ~coverage) == 0) {
                b.currentPly->flags |= MateThreatBit(colour);
                return 1;
            }
            coverageUnion |= coverage;
        }
    }
    if (coverageUnion && (freeFlights & ~coverageUnion) == 0 &&
        SlotCount(NearAttackers(king, opp) & b.slotMask[enemy]) >= 2)
        b.currentPly->flags |= MatingNetBit(colour);
    return 0;
}

} // namespace

int DetectKingMateThreat(int colour)
{
    return colour == kWhite ? MateThreatOnKing<kWhite>() : MateThreatOnKing<kBlack>();
}

} // namespace quendra

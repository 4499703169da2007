#include "engines/quendra/AttackMaps.h"
#include "engines/quendra/Geometry.h"

namespace quendra {

uint8_t g_kingThreatMask[16];

namespace {

// The king's neighbour directions that a piece of `kind` standing on `square`
// attacks, the king's own square counted as empty (the king steps away).
unsigned CoverageOfPiece(int kind, int square, int king) {
    unsigned coverage = 0;
    for (int e = 0; e < 8; ++e) {
        const int target = Step(e, king);
        if (target == 255) continue;
        if (target == square) {
            coverage |= 1u << e;  // the supported piece cannot be taken
            continue;
        }
        const int d = DirectionBetween(square, target);
        if (kind == kKnight) {
            if (d >= 8 && d < 16) coverage |= 1u << e;
            continue;
        }
        if (!IsLine(d) || !MovesAlong(kind, d)) continue;
        bool clear = true;
        for (int t = Step(d, square); t != target; t = Step(d, t)) {
            if (t != king && g_board.pieceKind[t] != kEmpty) {
                clear = false;
                break;
            }
        }
        if (clear) coverage |= 1u << e;
    }
    return coverage;
}

}  // namespace

int DetectKingMateThreat(int colour) {
    EngineBoard& b = g_board;
    const int enemy = Enemy(colour);
    const int king = b.pieceList[colour][0];
    const AttackMap& own = b.attackMap[colour];
    const AttackMap& opp = b.attackMap[enemy];
    for (uint8_t& mask : g_kingThreatMask) mask = 0;

    unsigned freeFlights = 0;
    unsigned nearAttackers = 0;
    for (int d = 0; d < 8; ++d) {
        const int n = Step(d, king);
        if (n == 255) continue;
        const AttackEntry& e = opp.entry[n];
        nearAttackers |= (e.attackerSlots | e.xraySlots) & 0xFFu;
        const int kind = b.pieceKind[n];
        if (kind != kEmpty && b.pieceColour[n] == colour) continue;
        if (!e.attackSignature) {
            freeFlights |= 1u << d;
        } else if (e.attackerCount == 1) {
            unsigned only = e.attackerSlots | e.xraySlots;
            if (only) g_kingThreatMask[LowestSlot(only)] |= static_cast<uint8_t>(1u << d);
        }
    }

    unsigned coverageUnion = 0;
    for (int d = 0; d < 8; ++d) {
        const int n = Step(d, king);
        if (n == 255 || (b.pieceKind[n] != kEmpty && b.pieceColour[n] == enemy)) continue;
        if (b.pieceKind[n] != kEmpty) continue;  // held by the colour itself
        const AttackEntry& e = opp.entry[n];
        const int defenders = own.entry[n].attackerCount;
        if (e.attackerCount <= defenders) continue;
        const unsigned lineClass = IsOrthogonal(d) ? b.orthogonalSliders[enemy] : b.diagonalSliders[enemy];
        const unsigned landers = e.attackerSlots & lineClass & b.slotMask[enemy];
        if (!landers) continue;
        if (SlotCount(landers) + e.xrayWeight / 2 < defenders) continue;
        FOR_EACH_SLOT_DOWN(slot, landers) {
            const int from = b.pieceList[enemy][slot];
            const unsigned coverage = CoverageOfPiece(b.pieceKind[from], n, king);
            const unsigned flights = freeFlights ^ g_kingThreatMask[slot];
            if ((flights & ~coverage) == 0) {
                b.currentPly->flags |= static_cast<uint32_t>(colour + 1);
                return 1;
            }
            coverageUnion |= coverage;
        }
    }
    if (coverageUnion && (freeFlights & ~coverageUnion) == 0 && SlotCount(nearAttackers) >= 2)
        b.currentPly->flags |= static_cast<uint32_t>((colour + 1) * 4);
    return 0;
}

} // namespace quendra

// What the pawn terms learn from the placement of both sides' pawns alone,
// kept in a table keyed by that placement. Positions of one search share few
// pawn structures, so most evaluations find theirs and leave only the terms
// that read kings, pieces, attack maps or the game phase to compute.
#pragma once

#include <cstdint>
#include <cstring>

#include "engines/quendra/EngineBoard.h"

namespace quendra {

// Traits of one pawn, given by the pawn placement alone.
namespace pawn_trait {
inline constexpr uint16_t kDefendsFront = 2;      // an own pawn guards the square in front
inline constexpr uint16_t kDefended = 1;          // an own pawn guards the pawn
inline constexpr uint16_t kAttackedByPawn = 4;    // an enemy pawn attacks the pawn
inline constexpr uint16_t kMayBeBlockaded = 8;    // an enemy piece in front costs its blockader value
inline constexpr uint16_t kFrontContested = 16;   // backward and not blocked: its front square counts
inline constexpr uint16_t kStormPastFull = 32;    // storm gain where storms pass the enemy's pawns
inline constexpr uint16_t kStormPastHalf = 64;    // half that gain there
inline constexpr uint16_t kStormPlainFull = 128;  // storm gain where storms need not pass them
inline constexpr uint16_t kCandidate = 256;       // a candidate passed pawn
inline constexpr uint16_t kPassed = 512;          // a passed pawn
inline constexpr uint16_t kAdvancedGuard = 1024;  // guards the square in front from rank 3 up
inline constexpr uint16_t kLastStepPasser = 2048; // a passed pawn one step from promotion
inline constexpr uint16_t kGuardedWing = 4096;    // on files a, b, g or h and guarded or guarding its front
// The traits whose terms read more than the pawn's square: a pawn with none
// of them is worth its square value, shelter and storm terms alone.
inline constexpr uint16_t kReadsMore = kMayBeBlockaded | kFrontContested | kCandidate | kPassed | kAdvancedGuard;
} // namespace pawn_trait

// The shape of one side's pawns. The counted traits cost a term of the game
// phase (isolated, doubled) or of the enemy's heavy pieces (exposed) each.
struct PawnShapeSide {
    uint16_t traits[8];     // by the pawn's place among the side's pawns, files a-h, ranks upwards
    int16_t placementValue; // sum of the terms given by the placement alone
    uint8_t isolated, doubled, exposed;
    // Bad-bishop counts by square colour (light, dark) with every square in
    // front of a pawn that holds no pawn taken as empty; the pieces there
    // are added per evaluation. Bytes that wrap like the counts.
    uint8_t badBishopBase[2];
    uint8_t readsMorePlaces; // bit p: the pawn at place p has traits that read more
};

struct PawnShapeEntry {
    // Complements of the two placements: a zeroed entry then stands for
    // pawns on every square, which no position has.
    uint64_t whiteKey, blackKey;
    PawnShapeSide side[2];

    bool Holds(uint64_t white, uint64_t black) const { return whiteKey == ~white && blackKey == ~black; }
};
static_assert(sizeof(PawnShapeEntry) == 64, "one entry per cache line");

// A colour's pawn placement: byte f for file f, bit r of it a pawn on rank r.
inline uint64_t PawnPlacement(int colour)
{
    uint64_t word;
    std::memcpy(&word, g_board.pawnFiles[colour] + 1, sizeof word);
    return word;
}

class PawnShapeCache {
public:
    static constexpr int kSlotBits = 14; // 16K entries, 1 MB

    static uint32_t SlotOf(uint64_t white, uint64_t black)
    {
        const uint64_t mixed = (white ^ (black * 0x9E3779B97F4A7C15ull)) * 0xD6E8FEB86659FD93ull;
        return static_cast<uint32_t>(mixed >> (64 - kSlotBits));
    }
    PawnShapeEntry& EntryFor(uint64_t white, uint64_t black) { return entries_[SlotOf(white, black)]; }
    void Clear() { std::memset(entries_, 0, sizeof entries_); }

private:
    PawnShapeEntry entries_[1u << kSlotBits] = {};
};

// Both pawn tables share one block the kernel is asked to back with a huge
// page (see PawnStructure.cpp).
extern PawnShapeCache& g_pawnShapes;

// Starts loading the shape table's entry for the current placement, for an
// evaluation that reads it later on.
inline void PrefetchPawnShape()
{
    __builtin_prefetch(&g_pawnShapes.EntryFor(PawnPlacement(kWhite), PawnPlacement(kBlack)));
}

// The sums of both sides' shelter and storm terms, kept in a table keyed by
// everything those terms read: the pawn placement, the shelter each king
// takes (its castling files or the squares around it), the storm settings
// of each side and the game phase.
struct PawnContextEntry {
    // Complements of the two placements, as in the shape table.
    uint64_t whiteKey, blackKey;
    uint32_t context[2]; // per side: its shelter, storm settings and the game phase
    int32_t sum[2];

    bool Holds(uint64_t white, uint64_t black, uint32_t whiteContext, uint32_t blackContext) const
    {
        return whiteKey == ~white && blackKey == ~black && context[0] == whiteContext && context[1] == blackContext;
    }
};
static_assert(sizeof(PawnContextEntry) == 32, "two entries per cache line, none across two");

class PawnContextCache {
public:
    static constexpr int kSlotBits = 12;

    static uint32_t SlotOf(uint64_t white, uint64_t black, uint32_t whiteContext, uint32_t blackContext)
    {
        uint64_t mixed = white ^ (black * 0x9E3779B97F4A7C15ull);
        mixed ^= (whiteContext | uint64_t{blackContext} << 32) * 0xC2B2AE3D27D4EB4Full;
        mixed *= 0xD6E8FEB86659FD93ull;
        return static_cast<uint32_t>(mixed >> (64 - kSlotBits));
    }
    PawnContextEntry& EntryFor(uint64_t white, uint64_t black, uint32_t whiteContext, uint32_t blackContext)
    {
        return entries_[SlotOf(white, black, whiteContext, blackContext)];
    }
    void Clear() { std::memset(entries_, 0, sizeof entries_); }
    PawnContextEntry& SlotAt(uint32_t slot) { return entries_[slot]; }

private:
    alignas(64) PawnContextEntry entries_[1u << kSlotBits] = {};
};

extern PawnContextCache& g_pawnContexts;

// The shape of the placements, computed afresh.
PawnShapeEntry ComputePawnShape(uint64_t white, uint64_t black);
// The shape of the placements from the table, computed and stored there when
// its slot holds another.
const PawnShapeEntry& CachedPawnShape(uint64_t white, uint64_t black);
// The pawn terms as EvalPawns sums them, with the shape computed afresh.
int EvalPawnsUncached(bool whiteToMove, bool blackToMove);

} // namespace quendra

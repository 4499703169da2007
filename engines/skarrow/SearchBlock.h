#pragma once
// The engine's working record: the position in bitboards with everything
// PlayMove and TakeBackMove keep incrementally, and the per-ply search fields.

#include "engines/skarrow/Types.h"

namespace skarrow {

// Each side's repetition list keeps its newest keys in a ring; the search
// compares at most the newest 50.
constexpr int kRepetitionRing = 128;
constexpr int kRepetitionReadable = kRepetitionRing - 1;

// Move storage shared by all plies through listBound.
constexpr int kMoveStorage = kPlySlots * kPlyMoveRoom;

// A pawn hash entry: the check word is the pawn key XOR the three other
// 64-bit words, so an entry matches only when all its words were written together.
struct PawnHashEntry {
    uint64_t check;
    int32_t middlegame; // White's view
    int32_t endgame;
    uint8_t shelter[2][4]; // per side: KingShelter for a king on the b-, d-, e- and g-file
    uint8_t pawnFiles[2];  // per side, bit n = file n
    uint8_t passedFiles[2];
    uint8_t candidateFiles[2];
    uint8_t spare[2];
};
static_assert(sizeof(PawnHashEntry) == 32);

// A mobility value cached per square with the attack set it was computed from.
struct MobilityCache {
    Bitboard key; // all ones: empty
    int32_t value;
};

// Evaluation scratch: the two sums (White's view), per side the attack
// potential and the king-tropism counter, the copy of the last pawn entry.
struct EvalScratch {
    int32_t middlegame;
    int32_t endgame;
    uint8_t attackPotential[2];
    int32_t tropism[2];
    uint64_t pawnEntryKey;
    bool pawnEntryValid;
    PawnHashEntry pawnEntry;
    MobilityCache knightMobility[64];
    MobilityCache bishopMobility[64][2];
    MobilityCache rookMobility[64];
};

struct MoveStatus {
    int32_t phase;
    int32_t goodCaptures;
    SearchMove* cursor;
};

struct PvPath {
    SearchMove path[kPlySlots];
    uint8_t source;  // 0 ended by the search, 1 ended by an exact hash hit
    uint8_t lastPly; // ply of the last move; ply - 1 for an empty path from this ply
    uint8_t depth;   // iteration depth when it was set
};

struct SearchBlock {
    // Position.
    Bitboard pieces[2][7]; // [side][0] all men, [side][kind]
    Bitboard rooksQueens;
    Bitboard bishopsQueens;
    uint64_t hashKey;
    uint64_t pawnHashKey;
    int32_t material; // White positive
    int32_t kingSquare[2];
    int8_t board[64];
    int8_t pieceCount[2][7]; // [side][0] non-pawn material in pawn units
    int8_t majorWeight[2];   // rooks + 2 * queens
    int8_t minorCount[2];    // knights + bishops
    uint8_t totalPieces;
    uint64_t savedHashKey[kPlySlots];
    uint64_t repetitionList[2][kRepetitionRing];
    EvalScratch eval;
    uint64_t nodeCount;
    uint64_t savedPawnHashKey[kPlySlots];
    PlyState plyState[kPlySlots];
    int32_t repetitionCount[2];

    // Search.
    MoveStatus moveStatus[kPlySlots];
    PvPath pvPath[kPlySlots];
    SearchMove currentMove[kPlySlots];
    SearchMove hashMove[kPlySlots];
    SearchMove* listBound[kPlySlots + 1];
    SearchMove killer[kPlySlots][2];
    SearchMove moveStorage[kMoveStorage];
    int32_t sortKeys[kPlyMoveRoom];
    uint8_t inCheck[kPlySlots];
    uint8_t phase[kPlySlots];
    int32_t rootIndex;
};

// Key of the repetition list of a side, `back` places behind the newest
// (0 = newest); back must be below min(repetitionCount, kRepetitionReadable).
inline uint64_t RepetitionKey(const SearchBlock& block, int side, int back)
{
    return block.repetitionList[side][(block.repetitionCount[side] - 1 - back) & (kRepetitionRing - 1)];
}

// Number of keys of a side that can be read back.
inline int ReadableRepetitions(const SearchBlock& block, int side)
{
    const int count = block.repetitionCount[side];
    return count < kRepetitionReadable ? count : kRepetitionReadable;
}

} // namespace skarrow

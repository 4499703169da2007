// The engine's one position: board squares, piece slots, masks, material,
// the per-colour attack maps, the game record and the search stack.
#pragma once

#include <cstdint>

#include "engines/quendra/BitCounts.h"
#include "engines/quendra/EngineTypes.h"
#include "engines/quendra/PlyFlags.h"

namespace quendra {

// What one colour's pieces do to one square.
struct AttackEntry {
    uint16_t attackSignature; // sum of kAttackWeight of the direct attackers
    uint16_t attackerSlots;   // slot bits of the direct attackers
    uint8_t xrayWeight;       // 2 per slider attacking through a piece moving along its line
    uint8_t attackerCount;    // direct and x-ray attackers
    uint16_t xraySlots;       // slot bits of the x-ray attackers
};

struct AttackMap {
    AttackEntry entry[64];
};

// One entry of the search stack; the first entry is the root.
struct SearchPly {
    EngineMove move;
    uint16_t capturedSlotBit;
    uint8_t capturedKind;
    uint8_t mover;
    uint8_t targetMovedFlag;
    uint8_t previousEnPassant;
    uint16_t previousReversibleStart;
    uint32_t hashKey[2];
    uint32_t flags; // bit 15: the side to move is in check
    int16_t staticEval;
    EngineMove threatMove;
    uint8_t threatValue;
    uint8_t searchByte;
    uint8_t originMovedFlag; // the mover's moved counter before the move
};

// One ply of the game record; entry 0 is the position before the first move.
struct GameHistoryEntry {
    EngineMove move; // bit 15: the move gave check
    uint16_t capturedSlotBit;
    uint8_t capturedKind;
    uint8_t mover;
    uint8_t targetMovedFlag;
    uint8_t previousEnPassant;
    uint16_t previousReversibleStart;
    uint16_t flags; // bit 15: the side to move is in check
    uint32_t hashKey[2];
    int16_t score;
    uint16_t resultFlags;
    uint16_t notationWord; // bits 0-9 notation flags, 10-15 search depth
    uint32_t timeUsed;     // cumulative milliseconds
    uint8_t originMovedFlag;
};

inline constexpr int kGameRecordLength = 400;
inline constexpr int kGameRecordCompactAt = 398;
inline constexpr int kMaxSearchPly = 64;
inline constexpr int kMoveStackLength = 3008;

struct EngineBoard {
    int sideToMove;
    SearchPly* currentPly;
    int plyCount;
    int reversiblePlyStart;
    uint32_t hashKey[2];
    int enPassantSquare; // square a capturing pawn moves to; 0 = none

    uint8_t pieceKind[64];
    uint8_t pieceColour[64];
    uint8_t movedFlag[64]; // 0 = the piece started the game here and never moved
    uint32_t slotBitOfSquare[64];
    alignas(64) int32_t enPriseLoss[64]; // starts the piece state a take-back copies back whole

    uint8_t pieceList[2][16]; // square of each slot, 255 = free; slot 0 is the king
    uint16_t slotMask[2];
    uint16_t pawnSlots[2];
    uint16_t knightSlots[2];
    uint16_t bishopSlots[2];
    uint16_t rookSlots[2];
    uint16_t queenSlots[2];
    uint16_t diagonalSliders[2];
    uint16_t orthogonalSliders[2];
    uint16_t allSliders[2];
    uint16_t pawnsOnRank[2][8];
    uint8_t pawnFiles[2][10]; // files -1..8; bit r = a pawn on rank r

    int32_t material[2];
    uint32_t phaseWeight[2];

    alignas(64) AttackMap attackMap[2]; // whole cache lines: no entry straddles two
    AttackMap* ownAttacks;
    AttackMap* enemyAttacks;
    uint16_t dirtySlots[2];
    int32_t hangingTotal[2];
    uint16_t hangingSlots[2];
    int32_t savedHangingTotal[2];
    int32_t lastMoveGain;
    int lastTarget; // destination of the last move made, 255 = none
    // Names the contents of the attack maps: every change of the maps gives
    // them a version never used before, so equal versions mean equal maps,
    // also across copies of the whole board.
    uint64_t attackMapVersion;

    // Castling set-up: custom mode (rooks on other files) and the castling
    // rook squares by colour, [0] king side, [1] queen side.
    bool customCastling;
    uint8_t castlingRookSquare[2][2];
    uint32_t squareKey[64]; // castling and en-passant keys of this set-up

    int fiftyMoveLimit;
    int plyBase; // ply number of the set-up position: move number * 2 - 2 (+1 Black)
    bool startedFromSetUp;
    uint64_t nodeCount;
    bool generateAllPromotions; // test switch: every under-promotion, always

    GameHistoryEntry gameRecord[kGameRecordLength];
    SearchPly searchStack[kMaxSearchPly + 2];

    MoveListEntry moveStack[kMoveStackLength];
    int listStart[kMaxSearchPly + 1];
};

extern EngineBoard g_board;

// The other colour.
inline int Enemy(int colour) { return colour ^ 1; }

// Highest set bit of a nonzero 16-bit slot mask (31 ^ clz equals 31 - clz for
// a bit index and compiles to one bit scan).
inline int HighestSlot(unsigned mask) { return 31 ^ __builtin_clz(mask); }
inline int LowestSlot(unsigned mask) { return __builtin_ctz(mask); }

// Rank seen from the colour's side (0 = its back rank).
inline int RelativeRank(int colour, int square) { return colour == kWhite ? RankOf(square) : 7 - RankOf(square); }
inline int PawnForward(int colour) { return colour == kWhite ? 8 : -8; }

// Slot walkers: from the highest slot down (pawns first, king last).
#define FOR_EACH_SLOT_DOWN(slot, mask)                                                                                 \
    for (unsigned slot##_m = (mask), slot = 0; slot##_m && ((slot = HighestSlot(slot##_m)), true);                     \
         slot##_m ^= 1u << slot)

#define FOR_EACH_SLOT_UP(slot, mask)                                                                                   \
    for (unsigned slot##_m = (mask), slot = 0; slot##_m && ((slot = LowestSlot(slot##_m)), true);                      \
         slot##_m &= slot##_m - 1)

} // namespace quendra

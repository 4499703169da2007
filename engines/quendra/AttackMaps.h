// Incremental per-colour attack maps and the en-prise bookkeeping built on
// them. Every change of the board goes through these functions so that the
// maps always equal those a fresh set-up of the position would compute.
#pragma once

#include <cstdint>
#include <cstring>

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/Geometry.h"

namespace quendra {

// Add or remove the attacks of the piece standing on the square to or from
// its colour's map (the board itself is not changed).
void AddPieceAttacks(int square);
void RemovePieceAttacks(int square);

// The same for a slider moving from `from` to `to` along one of its lines,
// every square between them and `to` itself empty. Along that line it covers
// the same squares after the move as before, bar the two end squares (it
// leaves `to` and attacks `from`), so only its rays off the line and the end
// squares change: remove before the board changes, add after.
void RemoveAttacksBeforeLineMove(int from, int to);
void AddAttacksAfterLineMove(int from, int to);

// Colours (bit 1 << colour) whose slider rays ReplaceSquareContents repaired
// since the caller last cleared it.
extern unsigned g_repairedRayColours;

// The board fields of a square, nothing else.
inline void SetSquareContents(int square, int kind, int colour, uint32_t slotBit)
{
    g_board.pieceKind[square] = static_cast<uint8_t>(kind);
    g_board.pieceColour[square] = static_cast<uint8_t>(kind == kEmpty ? kNoColour : colour);
    g_board.slotBitOfSquare[square] = kind == kEmpty ? 0 : slotBit;
}

// Marks the piece on the square for an en-prise update; the square must hold
// a piece.
inline void MarkDirty(int square)
{
    g_board.dirtySlots[g_board.pieceColour[square]] |= static_cast<uint16_t>(g_board.slotBitOfSquare[square]);
}

// Whether a slider of either colour reaches the square, directly or by x-ray:
// the slider weights of the signature or the x-ray weight set in either
// colour's entry, read as one test of both entries' words (the field layout
// this relies on is asserted where the maps are changed).
inline bool AnySliderReaches(int square)
{
    constexpr uint64_t kSliderFields = 0xFE | (uint64_t{0xFF} << 32);
    uint64_t white, black;
    std::memcpy(&white, &g_board.attackMap[kWhite].entry[square], sizeof white);
    std::memcpy(&black, &g_board.attackMap[kBlack].entry[square], sizeof black);
    return ((white | black) & kSliderFields) != 0;
}

// ReplaceSquareContents when a slider ray reaches the square; out of line,
// so that the common case of a square no ray needs repairing at skips its
// set-up.
void RepairRaysAndReplace(int square, int kind, int colour, uint32_t slotBit);

// Put new contents on a square (kind 0 empties it) and repair the rays of
// every slider of both colours that reaches the square, directly or by x-ray:
// they are cut, extended or turned into x-rays beyond it as the new contents
// require. The piece's own attacks are not touched. The colours whose rays
// it repaired are added to g_repairedRayColours.
inline void ReplaceSquareContents(int square, int kind, int colour, uint32_t slotBit)
{
    const int oldKind = g_board.pieceKind[square];
    // A ray beyond an occupied square depends only on whether the piece there
    // moves along the ray's line, so a piece replaced by one with the same
    // lines leaves every ray as it is.
    const bool raysKeepTheirCourse =
        oldKind != kEmpty && kind != kEmpty && kLineDirections[oldKind] == kLineDirections[kind];
    if (raysKeepTheirCourse || !AnySliderReaches(square))
        SetSquareContents(square, kind, colour, slotBit);
    else
        RepairRaysAndReplace(square, kind, colour, slotBit);
}

// Recompute the en-prise losses of the dirty pieces of both colours.
void UpdateHangingPieces();

// En-prise loss of a piece of the kind on the square from the current maps.
int32_t ComputeEnPriseLoss(int square);

// Drop a piece's en-prise loss from its colour's totals.
inline void DropEnPriseLoss(int square)
{
    const int colour = g_board.pieceColour[square];
    const int32_t loss = g_board.enPriseLoss[square];
    g_board.hangingTotal[colour] -= loss;
    g_board.hangingSlots[colour] &= static_cast<uint16_t>(~g_board.slotBitOfSquare[square]);
    g_board.enPriseLoss[square] = 0;
}

// Clear both maps and add the attacks of every piece, White first.
void RebuildAttackMaps();

// How many times the maps were rebuilt: copies of the maps taken before a
// rebuild belong to another position.
extern uint32_t g_attackMapRebuilds;

// The last version given to attack maps.
extern uint64_t g_lastAttackMapVersion;

// Gives the board's attack maps a new version (see
// EngineBoard::attackMapVersion); called by every change of the maps.
inline void NewAttackMapVersion() { g_board.attackMapVersion = ++g_lastAttackMapVersion; }

// 1 when from and to lie on a queen line and every square strictly between
// them is empty.
int LineIsClear(int from, int to);

// Mate-threat test around the colour's king: 1 when an enemy piece can land,
// supported, on a square next to the king not held by the enemy (a capture
// included), giving check, with every flight square covered by the coverage
// mask of that landing (bit colour + 1 is then set in the current ply's flags);
// otherwise 0, setting bit (colour + 1) * 4 when the landing pieces together
// cover every flight square and two enemy pieces bear on the king's
// neighbourhood.
int DetectKingMateThreat(int colour);

// Per enemy slot: the king's neighbour directions that piece alone attacks
// (left by the last DetectKingMateThreat).
extern uint8_t g_kingThreatMask[16];

} // namespace quendra

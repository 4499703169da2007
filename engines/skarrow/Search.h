#pragma once
// Search routines: static exchange, quiescence, move picking, repetition and
// the principal-variation path steps shared by the search levels.

#include "engines/skarrow/SearchBlock.h"

namespace skarrow {

// Ordering values by kind (static exchange, capture keys, pruning).
constexpr int kOrderValue[7] = {0, 100, 300, 300, 500, 900, 9900};

// Phase codes of the move pickers.
constexpr int kPhaseHashMove = 1;
constexpr int kPhaseGoodCapture = 3;
constexpr int kPhaseKiller1 = 4;
constexpr int kPhaseKiller2 = 5;
constexpr int kPhaseRemaining = 8;

constexpr int CaptureSortKey(SearchMove move)
{
    return kOrderValue[MoveCaptured(move)] * 128 - kOrderValue[MoveKind(move)];
}

int StaticExchange(const SearchBlock& block, int from, int to, int side);

// The captures of a quiescence node in the ply's list: those the exchange
// shows as losing are dropped (unless they take the opponent's last piece),
// the rest sorted by key. Returns kKingCaptured when a king can be taken.
constexpr int kKingCaptured = 1;
int GenQuiescenceCaptures(SearchBlock& block, int ply, int side);

int QuiescenceSearch(SearchBlock& block, int alpha, int beta, int side, int ply);
int QuiescenceWithChecks(SearchBlock& block, int alpha, int beta, int side, int ply);
int QuiescenceEvasions(SearchBlock& block, int alpha, int beta, int side, int ply);

// The caller sets moveStatus[ply].phase to 1 and empties the ply's list first.
int PickNextMove(SearchBlock& block, int ply, int side);
int PickNextEvasion(SearchBlock& block, int ply, int side);

bool IsDrawByRepetition(const SearchBlock& block, int ply, int side);

// Ends the parent's path at this ply with the given source.
void EndParentPath(SearchBlock& block, int ply, int source);
// Copies this ply's path into the parent's behind the parent's current move.
void BackUpPath(SearchBlock& block, int ply);
// Makes this ply's path empty.
void ClearPath(SearchBlock& block, int ply);
void UpdateKillers(SearchBlock& block, int ply, SearchMove move);

// Sorts a move list by its keys, highest first; equal keys keep their order.
void SortMovesByKey(int32_t* keys, SearchMove* list, int count);

// Empties the move list of a ply (its end is the start of the next ply's).
inline void EmptyMoveList(SearchBlock& block, int ply) { block.listBound[ply + 1] = block.listBound[ply]; }

// Sets up the per-search fields: the move storage bounds of the root, killers.
void PrepareSearchFields(SearchBlock& block);

} // namespace skarrow

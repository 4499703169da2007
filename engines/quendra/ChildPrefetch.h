// Early loads for the position a move leads to. Its first reads are its
// transposition-table bucket and its evaluation-cache entry, both found by
// the position's key word 1; working that word out before the move is made
// lets the memory loads overlap with making it instead of stalling the child.
#pragma once

#include <cstdint>

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/EvaluationState.h"
#include "engines/quendra/HashKeys.h"
#include "engines/quendra/HashTable.h"

namespace quendra {

// The empty square's keys are zero, so a destination's occupant is taken out
// of the key whether or not there is one, without a branch on it.
constexpr bool EmptyKeysAreZero()
{
    for (const auto& colour : kHashKeys.piece[kEmpty])
        for (const auto& square : colour)
            if (square[0] || square[1]) return false;
    return true;
}
static_assert(EmptyKeysAreZero());

// Key word 1 after `move`, as a plain move or capture changes it. Castling,
// en passant and promotions change it otherwise: for them the guess is wrong
// and the prefetch loads lines nobody reads, which costs only the load.
inline uint32_t GuessChildKey1(EngineMove move)
{
    const EngineBoard& b = g_board;
    const int mover = b.sideToMove;
    const int from = MoveFrom(move), to = MoveTo(move);
    const int kind = b.pieceKind[from];
    return b.hashKey[1] ^ kHashKeys.piece[kind][mover][from][1] ^ kHashKeys.piece[kind][mover][to][1] ^
        kHashKeys.piece[b.pieceKind[to]][Enemy(mover)][to][1];
}

// Starts loading the evaluation-cache entry of the position with key word 1
// `key1` and `side` to move and, when that position will probe the table, its
// bucket. A bucket can span two cache lines, hence its first and last entry.
// Always inlined: the compiler counts a prefetch as no side effect, so it
// would take a called function holding only prefetches for one without any
// and drop the call.
[[gnu::always_inline]] inline void PrefetchEntriesOf(int side, uint32_t key1, bool probesTable)
{
    if (const EvalCacheEntry* cache = g_eval.cache[side]) __builtin_prefetch(cache + (key1 & g_eval.cacheMask));
    if (!probesTable) return;
    if (const HashEntry* table = g_hash.table[side]) {
        const HashEntry* bucket = table + BucketIndex(key1);
        __builtin_prefetch(bucket);
        __builtin_prefetch(bucket + 3);
    }
}

[[gnu::always_inline]] inline void PrefetchChildEntries(EngineMove move, bool probesTable)
{
    PrefetchEntriesOf(Enemy(g_board.sideToMove), GuessChildKey1(move), probesTable);
}

// A null move keeps key word 1 and hands the move to the other side.
[[gnu::always_inline]] inline void PrefetchNullMoveChildEntries()
{
    PrefetchEntriesOf(Enemy(g_board.sideToMove), g_board.hashKey[1], true);
}

} // namespace quendra

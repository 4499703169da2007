/*
 * Helpers shared by the search levels: draw detection, principal-variation paths, killer moves and
 * list sorting. Each ply builds its path in pvPath[ply], and a parent takes it over behind its own
 * currentMove, so that entry must be set before a path is passed up.
 */
#include "engines/skarrow/EngineGlobals.h"
#include "engines/skarrow/Search.h"

#include <cstring>

namespace skarrow {

// One earlier occurrence is enough for a draw. Only every second position has the same side to
// move, so a counter of 4 checks the 2 newest keys. The current key must not be in the list yet,
// or it would match itself.
bool IsDrawByRepetition(const SearchBlock& block, int ply, int side)
{
    const int counter = block.plyState[ply].reversible;
    if (counter > 99) return true;
    int keys = (counter + 1) / 2;
    const int readable = ReadableRepetitions(block, side);
    if (keys > readable) keys = readable;
    for (int back = 0; back < keys; ++back)
        if (RepetitionKey(block, side, back) == block.hashKey) return true;
    return false;
}

void EndParentPath(SearchBlock& block, int ply, int source)
{
    PvPath& parent = block.pvPath[ply - 1];
    parent.path[ply - 1] = block.currentMove[ply - 1];
    parent.lastPly = static_cast<uint8_t>(ply - 1);
    parent.source = static_cast<uint8_t>(source);
    parent.depth = static_cast<uint8_t>(g_iterationDepth);
}

// A child at ply 3 with lastPly 5 hands over moves 3 to 5; an empty child leaves the parent with
// only its current move.
void BackUpPath(SearchBlock& block, int ply)
{
    const PvPath& child = block.pvPath[ply];
    PvPath& parent = block.pvPath[ply - 1];
    for (int i = ply; i <= child.lastPly && i < kPlySlots; ++i)
        parent.path[i] = child.path[i];
    parent.source = child.source;
    parent.lastPly = child.lastPly;
    parent.depth = child.depth;
    parent.path[ply - 1] = block.currentMove[ply - 1];
}

void ClearPath(SearchBlock& block, int ply)
{
    block.pvPath[ply].lastPly = static_cast<uint8_t>(ply - 1);
    block.pvPath[ply].source = 0;
    block.pvPath[ply].depth = static_cast<uint8_t>(g_iterationDepth);
}

// A move equal to the first killer changes nothing, which keeps the two slots from holding the
// same move.
void UpdateKillers(SearchBlock& block, int ply, SearchMove move)
{
    if (!IsQuietMove(move)) return;
    if (block.killer[ply][0] != move) {
        block.killer[ply][1] = block.killer[ply][0];
        block.killer[ply][0] = move;
    }
}

void SortMovesByKey(int32_t* keys, SearchMove* list, int count)
{
    for (int i = 1; i < count; ++i) {
        const int32_t key = keys[i];
        const SearchMove move = list[i];
        int j = i - 1;
        while (j >= 0 && keys[j] < key) {
            keys[j + 1] = keys[j];
            list[j + 1] = list[j];
            --j;
        }
        keys[j + 1] = key;
        list[j + 1] = move;
    }
}

void PrepareSearchFields(SearchBlock& block)
{
    // Every list starts empty at the storage start; each ply's end is set by its generators.
    for (SearchMove*& bound : block.listBound)
        bound = block.moveStorage;
    std::memset(block.inCheck, 0, sizeof(block.inCheck));
    std::memset(block.currentMove, 0, sizeof(block.currentMove));
}

} // namespace skarrow

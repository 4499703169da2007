/*
 * Hands out the moves of a node one per call, cheapest source first, so that a cutoff saves
 * generating the rest. The move goes into currentMove, the return value tells which stage supplied
 * it, and 0 means there are no more. Progress is kept per ply in moveStatus, which must start at
 * phase 1 with listBound[ply] set to the start of the free list space. Nodes in check use a
 * separate picker that generates and sorts everything at once.
 */
#include "engines/skarrow/MoveGeneration.h"
#include "engines/skarrow/Search.h"

namespace skarrow {

namespace {

// Meant to lie below the other keys, so that the blanked hash move sorts to the end, behind the
// captures still to be played.
constexpr int kHashMoveKey = -999999;

// Keys are indexed from the start of the ply's own list, so each ply reuses the same array and the
// keys hold only until the sort is done.
int& KeyOf(SearchBlock& block, int ply, const SearchMove* move) { return block.sortKeys[move - block.listBound[ply]]; }

// True if the exchange might lose, not that it does: the man moved is worth at least the man
// taken. Taking a dearer man can not lose material, so callers skip StaticExchange for it.
bool LosesMaterial(SearchMove move) { return kOrderValue[MoveKind(move)] >= kOrderValue[MoveCaptured(move)]; }

} // namespace

int PickNextMove(SearchBlock& block, int ply, int side)
{
    MoveStatus& status = block.moveStatus[ply];
    for (;;) {
        switch (status.phase) {
        case 1:
            // The phase moves on before anything is returned, so the next call resumes at the
            // following stage.
            status.phase = 2;
            if (block.hashMove[ply]) {
                block.currentMove[ply] = block.hashMove[ply];
                if (IsPlausibleMove(block, ply, side, block.hashMove[ply])) return kPhaseHashMove;
            }
            break;
        case 2: {
            status.phase = 3;
            SearchMove* list = block.listBound[ply];
            SearchMove* end = GenCaptureMoves(block, ply, side, list);
            // This end is also where the list of ply + 1 begins, so it must be set before a deeper
            // node generates moves.
            block.listBound[ply + 1] = end;
            int good = 0;
            for (SearchMove* move = list; move != end; ++move) {
                int& key = KeyOf(block, ply, move);
                // The hash move was tried in phase 1. Its entry is blanked, and clearing hashMove
                // ends the comparison for the rest of the list.
                if (*move == block.hashMove[ply]) {
                    key = kHashMoveKey;
                    *move = 0;
                    block.hashMove[ply] = 0;
                    continue;
                }
                if (LosesMaterial(*move)) {
                    const int exchange = StaticExchange(block, MoveFrom(*move), MoveTo(*move), side);
                    if (exchange < 0) {
                        // Losing captures keep a negative key and are not counted as good; they
                        // stay in the list for phase 8.
                        key = exchange;
                        continue;
                    }
                }
                key = CaptureSortKey(*move);
                ++good;
            }
            SortMovesByKey(block.sortKeys, list, static_cast<int>(end - list));
            status.goodCaptures = good;
            status.cursor = list;
            break;
        }
        case 3:
            // The sort has put the good captures in front, so a count is enough to know where they
            // end.
            if (status.goodCaptures > 0) {
                block.currentMove[ply] = *status.cursor;
                *status.cursor++ = 0;
                if (--status.goodCaptures == 0) status.phase = 4;
                return kPhaseGoodCapture;
            }
            status.phase = 4;
            break;
        case 4:
        case 5: {
            // Phase 4 reads killer slot 0 and phase 5 slot 1.
            const int slot = status.phase - 4;
            status.phase += 1;
            const SearchMove killer = block.killer[ply][slot];
            if (killer && killer != block.hashMove[ply] && IsPlausibleMove(block, ply, side, killer)) {
                block.currentMove[ply] = killer;
                return slot == 0 ? kPhaseKiller1 : kPhaseKiller2;
            }
            break;
        }
        case 6:
            block.listBound[ply + 1] = GenQuietMoves(block, ply, side, block.listBound[ply + 1]);
            status.phase = 8;
            // Quiet moves were appended after the captures. Starting again at the front brings the
            // losing captures first, and the good ones already played are 0 and get skipped.
            status.cursor = block.listBound[ply];
            break;
        case 8:
            while (status.cursor != block.listBound[ply + 1]) {
                const SearchMove move = *status.cursor;
                *status.cursor++ = 0;
                if (move) {
                    block.currentMove[ply] = move;
                    return kPhaseRemaining;
                }
            }
            return 0;
        default: return 0;
        }
    }
}

int PickNextEvasion(SearchBlock& block, int ply, int side)
{
    MoveStatus& status = block.moveStatus[ply];
    // An implausible hash move falls through to generation within the same call, as phase 7 is
    // accepted below.
    if (status.phase == 1 && block.hashMove[ply]) {
        status.phase = 7;
        block.currentMove[ply] = block.hashMove[ply];
        if (IsPlausibleMove(block, ply, side, block.hashMove[ply])) return kPhaseHashMove;
    }
    if (status.phase == 1 || status.phase == 7) {
        SearchMove* list = block.listBound[ply];
        SearchMove* end = GenEvasionMoves(block, ply, side, list);
        block.listBound[ply + 1] = end;
        int count = static_cast<int>(end - list);
        for (int i = 0; i < count; ++i) {
            int& key = block.sortKeys[i];
            if (block.hashMove[ply] && list[i] == block.hashMove[ply]) {
                key = kHashMoveKey;
                list[i] = 0;
                continue;
            }
            key = CaptureSortKey(list[i]);
            if (LosesMaterial(list[i])) {
                const int exchange = StaticExchange(block, MoveFrom(list[i]), MoveTo(list[i]), side);
                // A losing exchange replaces the ordinary key, which moves the evasion behind
                // those with higher keys without dropping it.
                if (exchange < 0) key = exchange;
            }
        }
        SortMovesByKey(block.sortKeys, list, count);
        status.phase = 8;
        status.cursor = list;
    }
    if (status.phase != 8) return 0;
    while (status.cursor != block.listBound[ply + 1]) {
        const SearchMove move = *status.cursor++;
        if (move) {
            block.currentMove[ply] = move;
            return kPhaseRemaining;
        }
    }
    return 0;
}

} // namespace skarrow

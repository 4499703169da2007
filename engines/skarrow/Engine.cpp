/*
 * Owns the search blocks and brings the main block to the position a think record describes.
 * PrepareEngine comes first: MainBlock dereferences a pointer that is null before it and again
 * after FreeEngineMemory. ImportPosition loads a base position, then replays the record's moves on
 * it, each checked against the legal moves. The side to move is returned and also left in
 * g_importedSide.
 */
#include "engines/skarrow/BoardSetup.h"
#include "engines/skarrow/Driver.h"
#include "engines/skarrow/EngineGlobals.h"
#include "engines/skarrow/EvalTables.h"
#include "engines/skarrow/Evaluation.h"
#include "engines/skarrow/MoveGeneration.h"
#include "engines/skarrow/Perft.h"
#include "engines/skarrow/Search.h"
#include "engines/skarrow/TranspositionTable.h"

#include <cstring>

namespace skarrow {

int g_importedSide = kWhite;

namespace {

// The main block and 64 further blocks, allocated and cleared together.
constexpr int kBlockCount = 65;

struct EngineMemoryState {
    // Kept from PrepareEngine so that freeing goes through the same host memory the blocks came
    // from.
    HostMemory memory;
    SearchBlock* blocks[kBlockCount] = {};
    bool prepared = false;
};
EngineMemoryState g_memory;

void ClearKillersAndRepetitions(SearchBlock& block)
{
    std::memset(block.killer, 0, sizeof(block.killer));
    std::memset(block.repetitionList, 0, sizeof(block.repetitionList));
    block.repetitionCount[0] = block.repetitionCount[1] = 0;
}

void FreeBlocks()
{
    for (SearchBlock*& block : g_memory.blocks) {
        g_memory.memory.Release(block);
        block = nullptr;
    }
}

} // namespace

bool EnginePrepared() { return g_memory.prepared; }

SearchBlock& MainBlock() { return *g_memory.blocks[0]; }

const HostMemory& EngineMemory() { return g_memory.memory; }

bool PrepareEngine(const HostMemory& memory, uint64_t hashKilobytes)
{
    g_memory.memory = memory;
    if (!ResizeHashTables(memory, hashKilobytes)) return false;
    // An earlier set of blocks has to be freed before this loop, which overwrites the pointers.
    for (SearchBlock*& block : g_memory.blocks) {
        block = static_cast<SearchBlock*>(memory.Allocate(sizeof(SearchBlock)));
        if (!block) {
            FreeBlocks();
            FreeHashTables(memory);
            return false;
        }
        std::memset(static_cast<void*>(block), 0, sizeof(SearchBlock));
    }
    BuildEvalTables();
    SearchBlock& main = MainBlock();
    LoadStartPosition(main);
    InvalidateEvalCaches(main);
    ClearKillersAndRepetitions(main);
    ResetHashTables();
    LoadStartPosition(main);
    // Ply 1 is the root of the search, so it starts from the same state as ply 0.
    main.plyState[1] = main.plyState[0];
    g_search.clockWords[0] = g_search.clockWords[1] = 180000;
    main.nodeCount = 0;
    g_search.savedPv.depth = 0;
    g_search.savedPv.lastPly = 0;
    ClearKillersAndRepetitions(main);
    g_search.nodesPerSecond = 25000;
    g_nodesBetweenPolls = 5000;
    UseOwnReportRecords();
    g_memory.prepared = true;
    return true;
}

void FreeEngineMemory()
{
    FreeBlocks();
    FreeHashTables(g_memory.memory);
    g_memory.prepared = false;
}

int ImportPosition(const EngThinkRecord& think)
{
    SearchBlock& block = MainBlock();
    int side = kWhite;
    if (think.startFlag == 1) {
        LoadStartPosition(block);
    } else {
        HostBoard host{};
        std::memcpy(host.squares, think.board, 64);
        host.sideToMove = think.side;
        host.castling = think.castling;
        host.enPassantFile = think.enPassantFile;
        side = ImportBoard(block, host);
        // A board the engine can not use leaves the start position.
        if (side < 0) {
            LoadStartPosition(block);
            side = kWhite;
        }
    }
    if (think.goKind != 2) {
        g_search.savedPv.depth = 0;
        g_search.savedPv.lastPly = 0;
    }
    g_search.clockWords[0] = g_search.clockWords[1] = 180000;
    block.nodeCount = 0;
    g_search.lastGameMove = 0;

    static constexpr int kPromotionKind[8] = {0, 0, kQueen, kKnight, kBishop, kRook, 0, 0};
    const int count = think.moveCount < 512 ? think.moveCount : 512;
    for (int i = 0; i < count; ++i) {
        const EngMove& hostMove = think.moves[i];
        if (hostMove.from >= 64 || hostMove.to >= 64 || hostMove.promotion > 7) continue;
        // Host squares put the file first: 33 is file 4, rank 1, engine square 12.
        const int from = SquareOf(hostMove.from / 8, hostMove.from % 8);
        const int to = SquareOf(hostMove.to / 8, hostMove.to % 8);
        const int promotion = kPromotionKind[hostMove.promotion];
        // Only a legal move of the position reached is played.
        SearchMove legal[kPlyMoveRoom];
        SearchMove* end = GenLegalMoves(block, 0, side, legal);
        SearchMove move = 0;
        for (SearchMove* m = legal; m != end; ++m)
            if (MoveFrom(*m) == from && MoveTo(*m) == to && MovePromotion(*m) == promotion) move = *m;
        // A move that isn't legal is passed over without changing the side, so later moves are
        // tried from the same position.
        if (!move) continue;
        // This move is never taken back. Its new state is read at ply 1 and copied down to ply 0
        // below, so a long game needs just these two slots.
        PlayMove(block, 0, move, side);
        PlyState& next = block.plyState[1];
        // No position before an irreversible move can come back, so the repetition lists start
        // afresh.
        if (next.reversible == 0) block.repetitionCount[0] = block.repetitionCount[1] = 0;
        // Negative castling values give no right in ComputeBoardState's key either; the new base
        // state holds plain 0 instead.
        for (int s = 0; s < 2; ++s)
            if (next.castling[s] < 0) next.castling[s] = 0;
        block.plyState[0] = next;
        g_search.lastGameMove = move;
        ++g_gamePly;
        side ^= 1;
    }
    // Runs even when no move was played, so ply 1 does not keep the state of an earlier position.
    block.plyState[1] = block.plyState[0];
    g_importedSide = side;
    return side;
}

} // namespace skarrow

// Material plus the base piece-square tables, and a plain evaluation cache:
// they stand in until the engine's full evaluation is in place.
#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/Evaluation.h"

namespace quendra {

namespace {
// Outside ResizeEvalCache both pointers are set or both are null, so a test of table 0 alone tells
// whether a cache exists.
void* g_cacheTables[2] = {nullptr, nullptr};
int g_cacheEntries = 0;
// Size of one table, not of the pair, because ClearEvalCache zeroes each block by this count.
size_t g_cacheBytes = 0;
}  // namespace

namespace {
// Base tables, White's view: rows rank 8 down to rank 1, files a to d (e to h mirror them).
constexpr int8_t kBaseTables[7][8][4] = {
    {},
    {{0, 0, 0, 0}, {14, 17, 24, 30}, {11, 14, 22, 28}, {7, 10, 19, 25}, {3, 8, 16, 22}, {3, 4, 8, 9}, {0, 0, -1, -2},
     {0, 0, 0, 0}},
    {{-20, -5, 5, 10}, {-10, 5, 15, 20}, {0, 15, 25, 30}, {-5, 10, 20, 25}, {-10, 5, 15, 20}, {-15, 0, 10, 15},
     {-25, -10, 0, 0}, {-35, -20, -10, -5}},
    {{0, -2, -4, -5}, {-2, 4, 2, 1}, {-4, 2, 7, 6}, {-5, 1, 6, 12}, {-5, 1, 6, 12}, {-4, 2, 7, 6}, {-2, 4, 2, 1},
     {0, -2, -4, -5}},
    {{-1, 0, 2, 3}, {-1, 0, 2, 3}, {-1, 0, 2, 3}, {-1, 0, 2, 3}, {-1, 0, 2, 3}, {-1, 0, 2, 3}, {-1, 0, 2, 3},
     {-1, 0, 2, 3}},
    {{-12, -8, -2, 0}, {-8, 2, 4, 6}, {-2, 2, 6, 8}, {0, 5, 8, 12}, {-2, 5, 8, 12}, {-8, 2, 6, 8}, {-10, 1, 8, 8},
     {-12, -8, -2, 0}},
    {{0, 2, -9, -12}, {-8, -4, -12, -17}, {-21, -19, -25, -27}, {-26, -26, -30, -33}, {-26, -26, -30, -33},
     {-21, -19, -25, -27}, {-8, -4, -12, -17}, {0, 2, -9, -12}},
};
constexpr int8_t kKingEndgame[8][4] = {{-2, 2, 6, 10},    {2, 10, 14, 18},   {6, 14, 22, 26}, {10, 18, 26, 34},
                                       {10, 18, 26, 34}, {6, 14, 22, 26}, {2, 10, 14, 18},  {-2, 2, 6, 10}};
// Compared with the enemy's material less its pawns; exactly 1300 already counts as an endgame.
constexpr int32_t kEndgameMaterial = 1300;

// White's ranks are flipped so that row 0 is the far side for either colour, and files e to h fold
// onto d to a. A white king on e1 and a black one on e8 both read row 7, column 3, which is 10 in
// the endgame table.
int TableValue(int kind, int colour, int square, bool endgame) {
    const int row = colour == kWhite ? 7 - RankOf(square) : RankOf(square);
    const int file = FileOf(square) < 4 ? FileOf(square) : 7 - FileOf(square);
    if (kind == kKing && endgame) return kKingEndgame[row][file];
    return kBaseTables[kind][row][file];
}
}  // namespace

int32_t Evaluate(int ply, int, int32_t, int32_t) {
    const EngineBoard& b = g_board;
    const int side = b.sideToMove;
    int32_t white = b.material[kWhite] - b.material[kBlack];
    for (int colour = 0; colour < 2; ++colour) {
        // Each king's table depends on the other side's pieces, pawns taken off at 128 each, so
        // the two kings may use different tables in one position.
        const bool endgame = b.material[Enemy(colour)] - 128 * SlotCount(b.pawnSlots[Enemy(colour)] &
                                                                         b.slotMask[Enemy(colour)]) <= kEndgameMaterial;
        int32_t sum = 0;
        FOR_EACH_SLOT_UP(slot, b.slotMask[colour]) {
            const int square = b.pieceList[colour][slot];
            sum += TableValue(b.pieceKind[square], colour, square, endgame);
        }
        white += colour == kWhite ? sum : -sum;
    }
    // The sum runs from White's view until here; callers get it from the view of the side to move.
    const int32_t score = side == kWhite ? white : -white;
    // A ply outside this range still gets its score, but nothing is stored in the current ply
    // record.
    if (ply >= 0 && ply <= kMaxSearchPly) {
        b.currentPly->staticEval = static_cast<int16_t>(score);
        b.currentPly->threatValue = 0;
    }
    return score;
}

void FreeEvalCache() {
    for (void*& t : g_cacheTables) {
        HostFree(t);
        t = nullptr;
    }
    g_cacheEntries = 0;
    g_cacheBytes = 0;
}

// An unchanged size keeps the tables with their contents; another size starts from zeroed blocks.
// Half of the memory goes to each table: 1024 KB gives 65536 entries in all and 524288 bytes per
// table. Returns 0 when the size is not positive or an allocation fails.
int ResizeEvalCache(int sizeKB) {
    if (sizeKB > 0 && sizeKB * 64 == g_cacheEntries && g_cacheTables[0]) return g_cacheEntries;
    FreeEvalCache();
    if (sizeKB <= 0) return 0;
    const size_t bytes = static_cast<size_t>(sizeKB) * 512;
    g_cacheTables[0] = HostAllocateZeroed(1, bytes);
    if (!g_cacheTables[0]) return 0;
    g_cacheTables[1] = HostAllocateZeroed(1, bytes);
    if (!g_cacheTables[1]) {
        // Gives back the first table, so that a lone one can't pass the same-size test above.
        FreeEvalCache();
        return 0;
    }
    g_cacheEntries = sizeKB * 64;
    g_cacheBytes = bytes;
    return g_cacheEntries;
}

void ClearEvalCache() {
    for (void* t : g_cacheTables)
        if (t) __builtin_memset(t, 0, g_cacheBytes);
}

} // namespace quendra

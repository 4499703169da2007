// A material-only evaluation and a plain evaluation cache that stand in until
// the engine's full evaluation is in place.
#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/Evaluation.h"

namespace quendra {

namespace {
void* g_cacheTables[2] = {nullptr, nullptr};
int g_cacheEntries = 0;
size_t g_cacheBytes = 0;
}  // namespace

int32_t Evaluate(int ply, int, int32_t, int32_t) {
    const EngineBoard& b = g_board;
    const int side = b.sideToMove;
    const int32_t score = b.material[side] - b.material[Enemy(side)];
    if (ply >= 0 && ply < kMaxSearchPly) b.currentPly->staticEval = static_cast<int16_t>(score);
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

int ResizeEvalCache(int sizeKB) {
    if (sizeKB > 0 && sizeKB * 64 == g_cacheEntries && g_cacheTables[0]) return g_cacheEntries;
    FreeEvalCache();
    if (sizeKB <= 0) return 0;
    const size_t bytes = static_cast<size_t>(sizeKB) * 512;
    g_cacheTables[0] = HostAllocateZeroed(1, bytes);
    if (!g_cacheTables[0]) return 0;
    g_cacheTables[1] = HostAllocateZeroed(1, bytes);
    if (!g_cacheTables[1]) {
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

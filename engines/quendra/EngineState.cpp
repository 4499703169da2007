/*
 * Holds the engine's shared state and the small services built on it: a millisecond timer, zeroed
 * host memory and a random generator. Both memory calls go through g_engine.callbacks, so that
 * record must be set first and still be set when a block is freed.
 */
#include "engines/quendra/EngineState.h"

#include <chrono>
#include <cstring>

namespace quendra {

EngineGlobals g_engine;
std::atomic<int> g_searchMode{kModeNone};
std::atomic<int> g_stopCode{0};
std::atomic<bool> g_hostStop{false};
std::atomic<bool> g_ponderHit{false};
std::atomic<int> g_stateByte{kStateIdle};

namespace {
uint32_t g_timerStart = 0;
}

uint32_t TickCount()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t ElapsedMs()
{
    const uint32_t now = TickCount();
    if (now < g_timerStart) return now - g_timerStart - 1;
    return now - g_timerStart;
}

void RestartMoveTimer() { g_timerStart = TickCount(); }

void* HostAllocateZeroed(size_t count, size_t size)
{
    const EngineCallbacks* cb = g_engine.callbacks;
    // Size is tested for zero before it divides, and the division keeps count * size from wrapping
    // round to a block that is too small.
    if (!cb || !cb->allocateCallback || size == 0 || count > SIZE_MAX / size) return nullptr;
    void* block = cb->allocateCallback(cb->context, count * size);
    if (block) std::memset(block, 0, count * size);
    return block;
}

void HostFree(void* block)
{
    const EngineCallbacks* cb = g_engine.callbacks;
    if (block && cb && cb->freeCallback) cb->freeCallback(cb->context, block);
}

uint32_t NextRandom()
{
    g_engine.random = g_engine.random * 328474821u + 1u;
    return g_engine.random;
}

} // namespace quendra

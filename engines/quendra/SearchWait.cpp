/*
 * Parks a search on one mutex and condition variable until the atomic stop or ponder-hit flag is
 * set; a caller must set its flag before it calls WakeSearchWaiter.
 */
#include "engines/quendra/SearchWait.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engines/quendra/EngineState.h"

namespace quendra {

namespace {
std::mutex g_waitMutex;
std::condition_variable g_waitSignal;
} // namespace

void WaitForHostRelease()
{
    std::unique_lock lock(g_waitMutex);
    for (;;) {
        if (g_hostStop.load()) return;
        const int mode = g_searchMode.load();
        if (mode == kModePonder && g_ponderHit.load()) {
            g_ponderHit.store(false);
            g_searchMode.store(kModeNormal);
            return;
        }
        if (mode != kModePonder && mode != kModeInfinite) return;
        g_waitSignal.wait(lock);
    }
}

bool SleepUnlessWoken(uint32_t ms)
{
    std::unique_lock lock(g_waitMutex);
    return g_waitSignal.wait_for(lock, std::chrono::milliseconds(ms),
                                 [] { return g_hostStop.load() || g_ponderHit.load(); });
}

void WakeSearchWaiter()
{
    // Taking the mutex keeps a wake-up from falling between a waiter's flag test and its wait,
    // where it would be lost.
    std::lock_guard lock(g_waitMutex);
    g_waitSignal.notify_all();
}

} // namespace quendra

/*
 * Returns a 32-bit millisecond count from the steady clock or from a replacement source.
 */
#include "platform/TickClock.h"

#include <chrono>
#include <mutex>

namespace talvorn {

namespace {

std::mutex g_mutex;
std::function<uint32_t()> g_source;

} // namespace

uint32_t GetTickCount()
{
    {
        std::lock_guard guard(g_mutex);
        // Runs under the lock, so the source must not call GetTickCount or SetTickSource.
        if (g_source) return g_source();
    }
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast makes the count wrap to 0 every 2^32 ms, about 49.7 days.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetTickSource(std::function<uint32_t()> source)
{
    std::lock_guard guard(g_mutex);
    g_source = std::move(source);
}

} // namespace talvorn

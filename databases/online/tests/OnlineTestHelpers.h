#pragma once
// Shared pieces of the online tests: pumping a queue until a condition holds,
// and a session listener that records what it was told.

#include "databases/online/GameServerSession.h"

#include <chrono>
#include <vector>

namespace talvorn::testing {

template <class Predicate>
bool PumpUntil(CMessageQueue& queue, Predicate done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        queue.WaitAndPump(std::chrono::milliseconds(10));
    }
    return true;
}

class CRecordingSessionListener : public IGameServerSessionListener {
public:
    void OnSessionStarted(CGameServerSession&, uint32_t key) override { m_startedKeys.push_back(key); }
    void OnDisconnected(CGameServerSession&) override { ++m_disconnects; }

    std::vector<uint32_t> m_startedKeys;
    int m_disconnects = 0;
};

} // namespace talvorn::testing

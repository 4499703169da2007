#pragma once
// A one-shot timer whose expiry runs on the thread that pumps a message
// queue: the stand-in for window timers. Start arms it (again), Stop disarms
// it; an expiry that was already posted when the timer was stopped or
// restarted is dropped, so the callback never sees a stale time-out.

#include "platform/MessageTarget.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace talvorn {

class CQueueTimer {
public:
    CQueueTimer(CMessageQueue& queue, std::function<void()> onExpired);
    ~CQueueTimer();
    CQueueTimer(const CQueueTimer&) = delete;
    CQueueTimer& operator=(const CQueueTimer&) = delete;

    // Call on the queue's thread.
    void Start(std::chrono::milliseconds delay);
    void Stop();
    bool IsRunning() const { return m_running; }

private:
    void Run();
    void OnExpiryMessage(CMessage& message);

    std::function<void()> m_onExpired;
    CMessageTarget m_target;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::chrono::steady_clock::time_point m_deadline;
    uint64_t m_generation = 0; // raised by every Start and Stop
    bool m_armed = false;
    bool m_quit = false;
    bool m_running = false; // owner's view, touched on the queue's thread only
    std::thread m_thread;
};

} // namespace talvorn

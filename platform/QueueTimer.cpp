/*
 * Runs a worker thread that sleeps until the deadline and then posts a message, so the callback
 * runs where the queue is pumped. Start and Stop raise m_generation and wake the worker. The
 * message carries the generation it expired under, and OnExpiryMessage drops it when the number
 * has moved on.
 */
#include "platform/QueueTimer.h"

namespace talvorn {

namespace {
constexpr unsigned kTimerExpiredMessage = kAppMessageBase + 0x701;
}

CQueueTimer::CQueueTimer(CMessageQueue& queue, std::function<void()> onExpired)
    : m_onExpired(std::move(onExpired)), m_target(queue, [this](CMessage& message) { OnExpiryMessage(message); })
{
    m_thread = std::thread([this] { Run(); });
}

CQueueTimer::~CQueueTimer()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void CQueueTimer::Start(std::chrono::milliseconds delay)
{
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        m_deadline = std::chrono::steady_clock::now() + delay;
        m_armed = true;
    }
    m_running = true;
    m_changed.notify_all();
}

void CQueueTimer::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        m_armed = false;
    }
    m_running = false;
    m_changed.notify_all();
}

void CQueueTimer::Run()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (!m_armed) {
            m_changed.wait(lock);
            continue;
        }
        // A time-out alone is not enough: Start may have moved m_deadline, or Stop disarmed the
        // timer, before the lock was taken again.
        if (m_changed.wait_until(lock, m_deadline) == std::cv_status::timeout && m_armed && !m_quit &&
            std::chrono::steady_clock::now() >= m_deadline) {
            m_armed = false;
            m_target.GetHandle().PostMessage(kTimerExpiredMessage, static_cast<uintptr_t>(m_generation));
        }
    }
}

void CQueueTimer::OnExpiryMessage(CMessage& message)
{
    uint64_t generation;
    {
        std::lock_guard lock(m_mutex);
        generation = m_generation;
    }
    if (message.m_wParam != generation || !m_running) return;
    // Cleared before the callback, which runs without the lock, so the callback can call Start
    // again.
    m_running = false;
    if (m_onExpired) m_onExpired();
}

} // namespace talvorn

#pragma once
// An event a thread can wait on: set, reset and wait with an optional time-out.
// An automatic-reset event lets one waiter through per Set and clears itself;
// a manual-reset event stays set until Reset.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace talvorn {

class CEvent {
public:
    enum class Reset { automatic, manual };

    explicit CEvent(Reset mode = Reset::automatic, bool initiallySet = false)
        : m_manual(mode == Reset::manual), m_set(initiallySet)
    { }
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set()
    {
        {
            std::lock_guard lock(m_mutex);
            m_set = true;
        }
        if (m_manual)
            m_changed.notify_all();
        else
            m_changed.notify_one();
    }

    void ResetEvent()
    {
        std::lock_guard lock(m_mutex);
        m_set = false;
    }

    bool IsSet() const
    {
        std::lock_guard lock(m_mutex);
        return m_set;
    }

    void Wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_set; });
        if (!m_manual) m_set = false;
    }

    // Returns false when the time-out passed before the event was set.
    template <class Rep, class Period>
    bool WaitFor(std::chrono::duration<Rep, Period> timeout)
    {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, timeout, [this] { return m_set; })) return false;
        if (!m_manual) m_set = false;
        return true;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    const bool m_manual;
    bool m_set;
};

} // namespace talvorn

#pragma once
// A recursive lock with timed waits, built on a plain mutex and a condition
// variable (timed standard mutexes use a clock wait that ThreadSanitizer does
// not follow). Meets the standard's timed-lockable requirements.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace talvorn {

class CRecursiveTimedLock {
public:
    void lock() { Acquire(nullptr); }
    bool try_lock() { return Acquire(&kNoWait); }
    template <class Rep, class Period>
    bool try_lock_for(std::chrono::duration<Rep, Period> timeout)
    {
        const std::chrono::milliseconds limit = std::chrono::ceil<std::chrono::milliseconds>(timeout);
        return Acquire(&limit);
    }
    void unlock()
    {
        {
            std::lock_guard guard(m_mutex);
            if (--m_depth == 0) m_owner = std::thread::id();
        }
        m_released.notify_one();
    }

private:
    static constexpr std::chrono::milliseconds kNoWait{0};

    bool Acquire(const std::chrono::milliseconds* timeout)
    {
        std::unique_lock guard(m_mutex);
        const auto self = std::this_thread::get_id();
        if (m_owner != self) {
            const auto isFree = [this] { return m_depth == 0; };
            if (timeout == nullptr)
                m_released.wait(guard, isFree);
            else if (!m_released.wait_for(guard, *timeout, isFree))
                return false;
            m_owner = self;
        }
        ++m_depth;
        return true;
    }

    std::mutex m_mutex;
    std::condition_variable m_released;
    std::thread::id m_owner;
    int m_depth = 0;
};

} // namespace talvorn

#include "core/util/ProgressJob.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace talvorn {

bool CProgressJob::CSink::SetPos(int64_t position)
{
    std::this_thread::yield();
    if (m_job.m_cancelled) return false;
    m_job.m_position = position;
    return true;
}

void CProgressJob::Run(const Work& work, const Watcher& watcher, std::chrono::milliseconds interval)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr failure;
    CSink sink(*this);
    std::thread worker([&] {
        try {
            work(sink);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex);
        done = true;
        ended.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        while (!ended.wait_for(lock, interval, [&] { return done; }))
            if (watcher) {
                lock.unlock();
                watcher(*this);
                lock.lock();
            }
    }
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

} // namespace talvorn

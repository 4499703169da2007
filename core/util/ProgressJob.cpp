/*
 * Carries a job's progress from a worker thread to its owner through atomics, with an optional
 * wake call after each change. Start launches the worker, Join collects its exception or outcome,
 * and Run combines both with a timed wait in between.
 */
#include "core/util/ProgressJob.h"

#include <condition_variable>
#include <mutex>

namespace talvorn {

void CProgressJob::CSink::SetRange(int64_t total)
{
    m_job.m_range = total;
    m_job.m_position = 0;
    m_job.Changed();
}

bool CProgressJob::CSink::SetPos(int64_t position)
{
    // Lets the waiting side repaint and take a cancel.
    std::this_thread::yield();
    if (m_job.m_cancelled) return false;
    m_job.m_position = position;
    m_job.Changed();
    return true;
}

void CProgressJob::CSink::Finish()
{
    m_job.m_finished = true;
    m_job.Changed();
}

CProgressJob::~CProgressJob()
{
    if (m_worker.joinable()) m_worker.join();
}

void CProgressJob::Start(Work work, Wake wake)
{
    // Stored before the thread exists, because the worker reads it without a lock.
    m_wake = std::move(wake);
    m_worker = std::thread([this, work = std::move(work)] {
        try {
            work(m_sink);
        } catch (...) {
            m_failure = std::current_exception();
        }
        // Set before the last wake, since Run's wake ignores every call made while m_ended is
        // false.
        m_ended = true;
        Changed();
    });
}

CProgressJob::Outcome CProgressJob::Join()
{
    if (m_worker.joinable()) m_worker.join();
    if (m_failure) {
        std::exception_ptr failure = m_failure;
        m_failure = nullptr;
        std::rethrow_exception(failure);
    }
    // A cancel outranks a finish when both flags are set.
    if (m_cancelled) return Outcome::Cancelled;
    return m_finished ? Outcome::Finished : Outcome::NotFinished;
}

void CProgressJob::Run(const Work& work, const Watcher& watcher, std::chrono::milliseconds interval)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    Start(work, [&] {
        if (!m_ended) return;
        std::lock_guard lock(mutex);
        done = true;
        ended.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        while (!ended.wait_for(lock, interval, [&] { return done; }))
            if (watcher) {
                // Released while the watcher runs, so that the worker's final wake does not wait
                // for it.
                lock.unlock();
                watcher(*this);
                lock.lock();
            }
    }
    // The worker may still be inside the wake, which refers to this function's locals, so it is
    // joined before they go; this also raises the job's exception.
    Join();
}

} // namespace talvorn

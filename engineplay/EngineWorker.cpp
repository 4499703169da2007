#include "engineplay/EngineWorker.h"

#include "platform/ThreadPriority.h"

#include <utility>

namespace talvorn {

CEngineWorker::CEngineWorker(CRecursiveTimedLock& libraryLock, std::function<void()> runRequest)
    : m_libraryLock(libraryLock), m_runRequest(std::move(runRequest))
{ }

CEngineWorker::~CEngineWorker()
{
    // A thread still running here was let go; only a joinable one that ended
    // is left to join.
    if (m_thread.joinable()) m_thread.join();
}

void CEngineWorker::Start()
{
    if (m_thread.joinable()) return;
    m_quit.store(0);
    {
        std::lock_guard lock(m_lifeMutex);
        m_done = false;
    }
    m_thread = std::thread([this] { Loop(); });
    // Read by the worker only after the request event it waits for.
    m_threadId = m_thread.get_id();
}

void CEngineWorker::Post()
{
    m_idle.ResetEvent();
    m_request.Set();
}

bool CEngineWorker::WaitIdle(std::chrono::milliseconds timeout) { return m_idle.WaitFor(timeout); }

bool CEngineWorker::End(std::chrono::milliseconds timeout)
{
    if (!m_thread.joinable()) return true;
    m_quit.store(1);
    m_request.Set();
    bool ended;
    {
        std::unique_lock lock(m_lifeMutex);
        ended = m_lifeChanged.wait_for(lock, timeout, [this] { return m_done; });
    }
    if (!ended) return false;
    m_thread.join();
    m_quit.store(0);
    return true;
}

bool CEngineWorker::LetGo(std::function<void()> onEnded)
{
    {
        std::lock_guard lock(m_lifeMutex);
        if (m_thread.joinable() && !m_done) {
            m_onEnded = std::move(onEnded);
            m_quit.store(1);
            m_request.Set();
            m_thread.detach();
            return true;
        }
    }
    if (m_thread.joinable()) m_thread.join();
    return false;
}

void CEngineWorker::Loop()
{
    // Below normal priority, so that the user interface stays responsive.
    LowerCurrentThreadPriority(2);

    for (;;) {
        m_request.Wait();
        std::unique_lock lock(m_libraryLock);
        if (m_quit.load() != 0) break;
        m_idle.ResetEvent();
        m_runRequest();
        m_idle.Set();
    }

    std::function<void()> onEnded;
    {
        std::lock_guard lock(m_lifeMutex);
        m_done = true;
        onEnded = std::move(m_onEnded);
    }
    m_lifeChanged.notify_all();
    // onEnded may destroy this worker: nothing of it is touched after.
    if (onEnded) onEnded();
}

} // namespace talvorn

#pragma once
// The thread an engine searches on. Each posted request runs once, under the
// library lock, at a priority below the user interface's. A worker stuck in
// an engine can be let go: it then ends on its own when the engine returns,
// and calls the hand-over given for that.

#include "engineplay/RecursiveTimedLock.h"
#include "platform/Event.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace talvorn {

class CEngineWorker {
public:
    // runRequest is called on the worker thread for each posted request,
    // with libraryLock held.
    CEngineWorker(CRecursiveTimedLock& libraryLock, std::function<void()> runRequest);
    ~CEngineWorker();
    CEngineWorker(const CEngineWorker&) = delete;
    CEngineWorker& operator=(const CEngineWorker&) = delete;

    // Starts the thread unless it runs.
    void Start();
    bool IsStarted() const { return m_thread.joinable(); }
    bool IsWorkerThread() const { return std::this_thread::get_id() == m_threadId; }

    // Marks the worker busy and wakes it for one request.
    void Post();
    // Waits until the posted request has run (at once when none is posted);
    // false after the time-out. Any number of threads may wait.
    bool WaitIdle(std::chrono::milliseconds timeout);
    // Asks the thread to end after its current request and waits for it;
    // false (the thread still running) after the time-out.
    bool End(std::chrono::milliseconds timeout);
    // Lets the thread go: when it still runs, it is asked to end, detached,
    // and calls onEnded (on its own thread, as its last act) when it ends;
    // returns true. Otherwise it is joined and false is returned.
    bool LetGo(std::function<void()> onEnded);

private:
    void Loop();

    CRecursiveTimedLock& m_libraryLock;
    std::function<void()> m_runRequest;
    std::thread m_thread;
    std::thread::id m_threadId;
    // Manual reset: every thread that waits for the request's end (the stop
    // of a limit and the host's own stop may meet) is let through, not one.
    CEvent m_idle{CEvent::Reset::manual, true};
    CEvent m_request{CEvent::Reset::automatic};
    std::atomic<int> m_quit{0};

    std::mutex m_lifeMutex;
    std::condition_variable m_lifeChanged;
    bool m_done = false;
    std::function<void()> m_onEnded;
};

} // namespace talvorn

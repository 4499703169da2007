#pragma once
// Runs a long job on a worker thread, the job reporting to a progress sink
// whose state the other side reads. Start returns at once (a progress window
// keeps its event loop running meanwhile); Run waits for the job. Either way
// the outcome is settled when the job's function has returned or thrown: its
// exception comes back to the caller once the thread has ended, and a job
// counts as finished only when it called Finish, was not cancelled and did
// not throw afterwards.

#include "core/util/ProgressSink.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>

namespace talvorn {

class CProgressJob {
public:
    using Work = std::function<void(CProgressSink&)>;
    // Called on the waiting thread about every interval while the job runs.
    using Watcher = std::function<void(const CProgressJob&)>;
    // Called on the worker after every change of range, position or finish
    // and once when the job has ended; it must not block.
    using Wake = std::function<void()>;

    enum class Outcome { Finished, Cancelled, NotFinished };

    CProgressJob() = default;
    CProgressJob(const CProgressJob&) = delete;
    CProgressJob& operator=(const CProgressJob&) = delete;
    // Waits for a started job.
    ~CProgressJob();

    // Runs work on a worker thread and waits for it; an exception it raised
    // is raised again here.
    void Run(const Work& work, const Watcher& watcher = {},
             std::chrono::milliseconds interval = std::chrono::milliseconds(100));

    // Starts work on a worker thread and returns at once; once per job.
    void Start(Work work, Wake wake = {});
    // True once the job's function has returned or thrown.
    bool HasEnded() const { return m_ended; }
    // Waits for the worker to end and settles the outcome; the job's
    // exception is raised again here (also when it came after Finish or
    // Cancel).
    Outcome Join();

    // From then on the sink's SetPos answers false, so the job stops.
    void Cancel() { m_cancelled = true; }
    bool IsCancelled() const { return m_cancelled; }

    int64_t GetRange() const { return m_range; }
    int64_t GetPosition() const { return m_position; }
    bool IsFinished() const { return m_finished; }

private:
    class CSink : public CProgressSink {
    public:
        explicit CSink(CProgressJob& job) : m_job(job) { }
        void SetRange(int64_t total) override;
        bool SetPos(int64_t position) override;
        void Finish() override;

    private:
        CProgressJob& m_job;
    };

    void Changed() const
    {
        if (m_wake) m_wake();
    }

    CSink m_sink{*this};
    Wake m_wake;
    std::thread m_worker;
    std::exception_ptr m_failure; // written by the worker, read after the join
    std::atomic<int64_t> m_range{0};
    std::atomic<int64_t> m_position{0};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_ended{false};
};

} // namespace talvorn

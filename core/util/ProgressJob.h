#pragma once
// Runs a long job on a worker thread while the calling thread waits, the job
// reporting to a progress sink that the waiting side can read; the job's
// exception comes back to the caller once the thread has ended. This is the
// job runner behind the program's progress display.

#include "core/util/ProgressSink.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace talvorn {

class CProgressJob {
public:
    using Work = std::function<void(CProgressSink&)>;
    // Called on the waiting thread about every interval while the job runs.
    using Watcher = std::function<void(const CProgressJob&)>;

    // Runs work on a worker thread and waits for it; an exception it raised
    // is raised again here.
    void Run(const Work& work, const Watcher& watcher = {},
             std::chrono::milliseconds interval = std::chrono::milliseconds(100));
    // From then on the sink's SetPos answers false, so the job stops.
    void Cancel() { m_cancelled = true; }

    int64_t GetRange() const { return m_range; }
    int64_t GetPosition() const { return m_position; }
    bool IsFinished() const { return m_finished; }

private:
    class CSink : public CProgressSink {
    public:
        explicit CSink(CProgressJob& job) : m_job(job) { }
        void SetRange(int64_t total) override { m_job.m_range = total; }
        bool SetPos(int64_t position) override;
        void Finish() override { m_job.m_finished = true; }

    private:
        CProgressJob& m_job;
    };

    std::atomic<int64_t> m_range{0};
    std::atomic<int64_t> m_position{0};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_cancelled{false};
};

} // namespace talvorn

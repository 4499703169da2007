/*
 * Passes file contents from the offering code to one worker thread through a map of pending jobs
 * keyed by path, so an offer does no disk work itself. Offer fills the map and starts the worker
 * when none runs; Work takes jobs out in path order and writes each with the mutex released. One
 * mutex guards the maps and flags, and one condition variable announces both new work and its end,
 * which is what Flush waits for.
 */
#include "app/KeptFiles.h"

#include "platform/AtomicFile.h"
#include "platform/Utf8.h"

#include <cstdio>

namespace talvorn {

void CKeptFiles::Offer(const std::wstring& path, std::string bytes, const std::wstring& what)
{
    std::lock_guard lock(m_mutex);
    const auto pending = m_pending.find(path);
    // Equal contents may be skipped only while nothing is pending for the path: with A on disk and
    // B waiting, a new offer of A has to replace B.
    if (pending == m_pending.end()) {
        const auto written = m_written.find(path);
        if (written != m_written.end() && written->second == bytes) return;
    }
    m_pending[path] = Job{std::move(bytes), what};
    if (!m_worker.joinable()) m_worker = std::thread([this] { Work(); });
    m_changed.notify_all();
}

bool CKeptFiles::Flush(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_pending.empty() && !m_writing; });
}

void CKeptFiles::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_pending.clear();
        m_changed.notify_all();
    }
    // Joined without the mutex, which the worker needs to finish its write and to see m_stopping.
    if (m_worker.joinable()) m_worker.join();
    std::lock_guard lock(m_mutex);
    m_stopping = false;
    m_written.clear();
}

void CKeptFiles::Work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        if (m_stopping) return;
        auto next = m_pending.begin();
        const std::wstring path = next->first;
        Job job = std::move(next->second);
        m_pending.erase(next);
        // Offers compare with what the disk gets, also while it is written.
        m_written[path] = job.bytes;
        // The job has left m_pending by now, so this flag keeps Flush from returning before the
        // write has ended.
        m_writing = true;
        lock.unlock();
        std::optional<CUnwrittenFile> failure;
        try {
            ReplaceFileAtomically(path, [&](CFile& file) { file.Write(job.bytes.data(), job.bytes.size()); });
        } catch (const std::exception& error) {
            failure = CUnwrittenFile{job.what, path, WriteFailureReason(error)};
        }
        lock.lock();
        bool report = false;
        if (failure) {
            report = !m_failureReported;
            m_failureReported = true;
            // The same contents offered again are tried again.
            if (m_written[path] == job.bytes) m_written.erase(path);
        } else {
            m_failureReported = false;
        }
        if (report) {
            // The report runs without the mutex, so it may offer files itself; m_writing is still
            // set, so Flush waits for the report too.
            lock.unlock();
            std::fprintf(stderr, "talvorn: %s was not written: %s\n", WideToUtf8(path).c_str(),
                         WideToUtf8(failure->m_reason).c_str());
            if (m_report) m_report(std::move(*failure));
            lock.lock();
        }
        m_writing = false;
        m_changed.notify_all();
    }
}

} // namespace talvorn

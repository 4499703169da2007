#pragma once
// The files the program keeps current while it runs (the backup of the game
// on the board, the settings), so that a power cut or a killed process costs
// at most the last few seconds. Each file is offered as its whole new
// contents; a worker thread replaces it atomically (platform/AtomicFile.h),
// so a slow disk never holds up the window. Contents equal to what the file
// last received are not written again, and a later offer replaces one not
// yet written. A write that fails leaves the old file and is tried again with
// the next offer; the first failure is reported, the next ones only after a
// write succeeded again (a full disk is told once, not for every file).

#include "app/UnwrittenFiles.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace talvorn {

class CKeptFiles {
public:
    // Called on the worker thread with the file that could not be written.
    using Report = std::function<void(CUnwrittenFile failure)>;

    explicit CKeptFiles(Report report = {}) : m_report(std::move(report)) { }
    ~CKeptFiles() { Stop(); }
    CKeptFiles(const CKeptFiles&) = delete;
    CKeptFiles& operator=(const CKeptFiles&) = delete;

    // Before the first offer.
    void SetReport(Report report) { m_report = std::move(report); }
    // `what` names the contents for the user ("The settings").
    void Offer(const std::wstring& path, std::string bytes, const std::wstring& what);
    // Waits until everything offered was written or failed; false when the
    // time ran out first.
    bool Flush(std::chrono::milliseconds timeout);
    // Ends the worker once the write in progress is done; what was offered
    // and not yet written is dropped, and the next offer writes whatever it
    // brings.
    void Stop();

private:
    struct Job {
        std::string bytes;
        std::wstring what;
    };
    void Work();

    Report m_report;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::wstring, Job> m_pending;
    // What each file received last (written or being written).
    std::map<std::wstring, std::string> m_written;
    // A failure was reported and no write succeeded since.
    bool m_failureReported = false;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_worker;
};

} // namespace talvorn

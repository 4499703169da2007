#pragma once
// One writer at a time. Every writer of a database (the window, a second
// window, the tools) holds an advisory lock on the database's main file for
// the length of a write, so two writers never interleave their records or
// write at places the other has just moved.
//
// The lock is flock(2) on the file itself: it belongs to the open file, so
// two locks in one process exclude each other too, and it ends with the
// process, so a killed writer never leaves it taken. A file replaced by
// rename while a writer waited is locked again under its new identity: once
// held, the lock is on the file the path names.

#include "platform/Exception.h"

#include <chrono>
#include <string>

namespace talvorn {

// The file stayed locked by another writer for the whole wait.
class CFileBusyException : public CFileException {
public:
    explicit CFileBusyException(std::wstring path) : CFileException(lockViolation, EWOULDBLOCK, std::move(path)) { }
    // "x.krh is being written by another program"
    std::wstring GetMessageText() const override;
};

class CFileWriteLock {
public:
    static constexpr std::chrono::milliseconds kDefaultWait{2000};

    // Waits up to `wait` for the lock of the file at path, creating an empty
    // file when there is none (a writer is about to write it). Throws
    // CFileBusyException when another writer keeps it, CFileException when
    // the file cannot be opened.
    explicit CFileWriteLock(const std::wstring& path, std::chrono::milliseconds wait = kDefaultWait);
    ~CFileWriteLock();
    CFileWriteLock(const CFileWriteLock&) = delete;
    CFileWriteLock& operator=(const CFileWriteLock&) = delete;

    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
    int m_fd = -1;
};

} // namespace talvorn

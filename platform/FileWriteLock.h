#pragma once
// One writer at a time. Every writer of a database (the window, a second
// window, the tools) holds an advisory lock for the length of a write, so
// two writers never interleave their records or write at places the other
// has just moved.
//
// The lock is flock(2) on a lock file beside the database ("club.pgn.lock"),
// made by the writer that takes the lock and removed by it before it lets
// go; a waiting writer that then gets the removed file tries again, so the
// lock is always on the file the name holds. Databases are replaced by
// rename (compaction, a game that changes length), which is why the lock is
// not on the database's own files. flock belongs to the open file, so two
// locks in one process exclude each other too, and it ends with the
// process: a killed writer leaves at most an unlocked lock file, which the
// next writer takes over. Where no file can be made beside the database (a
// folder the writer may not write, where nothing can be replaced by rename
// either), the database's file itself is locked.

#include "platform/Exception.h"

#include <chrono>
#include <string>

namespace talvorn {

// The lock stayed taken by another writer for the whole wait.
class CFileBusyException : public CFileException {
public:
    explicit CFileBusyException(std::wstring path) : CFileException(lockViolation, EWOULDBLOCK, std::move(path)) { }
    // "x.krh is being written by another program"
    std::wstring GetMessageText() const override;
};

class CFileWriteLock {
public:
    // How long a writer waits for the lock unless told: 2 seconds. Tests of
    // writers that meet a held lock make it shorter.
    static std::chrono::milliseconds DefaultWait();
    static void SetDefaultWait(std::chrono::milliseconds wait);

    // Waits up to `wait` for the write lock of the database at path. Throws
    // CFileBusyException when another writer keeps it, CFileException when
    // neither a lock file nor the database can be opened.
    explicit CFileWriteLock(const std::wstring& path) : CFileWriteLock(path, DefaultWait()) { }
    CFileWriteLock(const std::wstring& path, std::chrono::milliseconds wait);
    ~CFileWriteLock();
    CFileWriteLock(const CFileWriteLock&) = delete;
    CFileWriteLock& operator=(const CFileWriteLock&) = delete;

    // The file the lock is held on.
    const std::string& LockedFile() const { return m_lockedFile; }

private:
    // Opens the file to lock: the lock file, else the database itself.
    int OpenLockTarget(const std::wstring& path, const std::string& database, const std::string& lockFile);

    std::string m_lockedFile;
    bool m_ownsLockFile = false;
    int m_fd = -1;
};

} // namespace talvorn

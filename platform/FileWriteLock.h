#pragma once
// One writer at a time. Every writer of a database (the window, a second
// window, the tools, any user allowed to write it) holds an advisory lock
// for the length of a write, so two writers never interleave their records
// or write at places the other has just moved. Whatever name reaches the
// database, its writers meet on one lock, made of two flock(2) locks taken
// in this order:
//
// - The lock file beside the database's real path ("club.pgn.lock" beside
//   the file that every symbolic link and linked folder on the way leads
//   to). The writer that takes it makes it if needed and removes it before
//   it lets go; a waiting writer that then gets the removed file tries
//   again, so the lock is always on the file the name holds. Databases are
//   replaced by rename (compaction, a game that changes length), which is
//   why this lock is not on the database's own files. A lock file made here
//   gets the database's permissions (and, made by root, its owner), so that
//   every user who may write the database may open it; one the writer may
//   not write is opened read-only, which is all flock needs. A lock file
//   that cannot be opened at all, or is no regular file, is refused: the
//   writer writes nothing rather than take a lock the others do not.
// - The database's own file, which every name of it reaches: a hard link
//   or a bind mount of it is another real path with another lock file, and
//   its writers meet here.
//
// flock belongs to the open file, so two locks in one process exclude each
// other too, and it ends with the process: a killed writer leaves at most an
// unlocked lock file, which the next writer takes over. Where no lock file
// can be made (a folder the writer may not write, where nothing can be
// replaced by rename either), the database's own file alone is locked, and
// only while no lock file stands: every writer that holds a lock file holds
// the database's file too, so that writer waits for it.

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

// The database's lock file cannot be opened (m_fileName names it): no
// permission, or it is no regular file. The database is not written.
class CFileLockRefusedException : public CFileException {
public:
    CFileLockRefusedException(int error, std::wstring lockFile, std::wstring database);
    // "/data/club.pgn.lock cannot be opened: Permission denied. club.pgn is
    // not written without the lock its other writers take."
    std::wstring GetMessageText() const override;

    std::wstring m_database;
};

class CFileWriteLock {
public:
    // How long a writer waits for the lock unless told: 2 seconds. Tests of
    // writers that meet a held lock make it shorter.
    static std::chrono::milliseconds DefaultWait();
    static void SetDefaultWait(std::chrono::milliseconds wait);

    // Waits up to `wait` for the write lock of the database at path. Throws
    // CFileBusyException when another writer keeps it,
    // CFileLockRefusedException when its lock file cannot be opened, and
    // CFileException when neither a lock file can be made nor the database
    // opened.
    explicit CFileWriteLock(const std::wstring& path) : CFileWriteLock(path, DefaultWait()) { }
    CFileWriteLock(const std::wstring& path, std::chrono::milliseconds wait);
    ~CFileWriteLock();
    CFileWriteLock(const CFileWriteLock&) = delete;
    CFileWriteLock& operator=(const CFileWriteLock&) = delete;

    // The lock file, or the database's own file where no lock file could be
    // made.
    const std::string& LockedFile() const { return m_lockedFile; }

private:
    enum class Attempt { Taken, Busy, Refused };

    // One try at both locks, without waiting; holds neither unless Taken.
    // Refused sets m_refusal.
    Attempt TryTake(const std::wstring& path);
    void Release();

    std::string m_lockedFile;
    std::string m_lockFile;
    int m_lockFd = -1;
    int m_databaseFd = -1;
    // The error number and lock file of the last refused try.
    int m_refusal = 0;
    std::string m_refusedFile;
};

} // namespace talvorn

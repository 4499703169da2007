#pragma once
// A full disk on demand. While a ScopedWriteFailure lives, the file layer's
// writes (CFile::Write, so every database, settings and backup writer) succeed
// for the first `bytesAllowed` bytes and then fail with `error` (ENOSPC unless
// told otherwise), as a disk that fills up does: the write that crosses the
// limit writes its first part, and from then on every write that needs new
// room (bytes past a file's end) fails until the scope ends, while bytes
// written over a file's existing bytes still get there, as on a full disk,
// so a writer can put back what it changed. Tests walk the limit over every
// write of an operation to check that a failure at any point leaves the old
// data whole.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace talvorn {

class ScopedWriteFailure {
public:
    static constexpr uint64_t kNever = UINT64_MAX;

    // What the write that reaches the limit meets: a full disk (it fails as
    // above), or the end of the process before it puts a byte, with
    // _exit(kEndedStatus): a writer killed between two writes, which puts
    // nothing back and closes nothing. Tests run that in a child process.
    enum class AtLimit { Fail, EndProcess };
    static constexpr int kEndedStatus = 86;

    // kNever counts the writes without failing any: a first run learns the
    // boundaries to walk.
    explicit ScopedWriteFailure(uint64_t bytesAllowed, int error = ENOSPC, AtLimit atLimit = AtLimit::Fail);
    ~ScopedWriteFailure();
    ScopedWriteFailure(const ScopedWriteFailure&) = delete;
    ScopedWriteFailure& operator=(const ScopedWriteFailure&) = delete;

    // A write failed because of this scope.
    bool Triggered() const;
    // The bytes written while the scope lived.
    uint64_t BytesWritten() const;
    // The byte count after each write that succeeded whole: the points where
    // an operation can be cut between two writes.
    std::vector<uint64_t> WriteBoundaries() const;

    // For the file layer: a scope is active, so Allow needs to know how many
    // of a write's bytes would lie past the file's end.
    static bool Active();
    // How many of `count` bytes the next write may put, of which `pastEnd`
    // (the last ones) would lengthen the file; fewer than count sets *error
    // to the failure's error number.
    static size_t Allow(size_t count, size_t pastEnd, int* error);

private:
    size_t Take(size_t count, size_t pastEnd, int* error);

    mutable std::mutex m_mutex;
    const uint64_t m_bytesAllowed;
    const int m_error;
    const AtLimit m_atLimit;
    uint64_t m_written = 0;
    bool m_triggered = false;
    std::vector<uint64_t> m_boundaries;
    ScopedWriteFailure* m_outer = nullptr;
};

// A rename that fails on demand. While a ScopedRenameFailure lives, the file
// layer's renames (RenameFile, so a compaction's commit and every file
// replaced whole) are counted from 0: rename number `failAt` and the
// `times` - 1 after it fail with `error` (EIO unless told otherwise) and
// rename nothing, as a failing device or a full folder does. Tests walk
// `failAt` over every rename of an operation.
class ScopedRenameFailure {
public:
    static constexpr uint64_t kNever = UINT64_MAX;

    explicit ScopedRenameFailure(uint64_t failAt, int error = EIO, uint64_t times = 1);
    ~ScopedRenameFailure();
    ScopedRenameFailure(const ScopedRenameFailure&) = delete;
    ScopedRenameFailure& operator=(const ScopedRenameFailure&) = delete;

    // The renames asked for while the scope lived, failed ones included.
    uint64_t Renames() const;
    bool Triggered() const;

    // For the file layer, before each rename: 0 to rename, else the error
    // number the rename fails with.
    static int Next();

private:
    int Take();

    mutable std::mutex m_mutex;
    const uint64_t m_failAt;
    const int m_error;
    const uint64_t m_times;
    uint64_t m_renames = 0;
    bool m_triggered = false;
    ScopedRenameFailure* m_outer = nullptr;
};

// The file layer's other calls, recorded and failed on demand: while a
// ScopedFileCalls lives, every call of the kinds below that the file layer
// and the native database's writers make is recorded with its path, in
// order, and the calls of the kinds in `kinds` are counted from 0: call
// number `failAt` and the `times` - 1 after it fail with `error` (EIO unless
// told otherwise) and do nothing, as a failing device does, or call
// `failAt` ends the process (AtLimit EndProcess) before it is made. Tests
// check the order of a writer's writes and flushes from the record, and walk
// `failAt` over every call. With RecordContents the record also holds what
// each call changes (a write's offset and bytes, a length, a rename's
// source), so that a test can build every state a power cut may leave.
enum class FileCall : unsigned {
    Write = 1,         // a write (recorded; the write seam above fails writes)
    Truncate = 2,      // a length change
    Fsync = 4,         // a file or folder put on the device
    Rename = 8,        // also counted by ScopedRenameFailure
    Unlink = 16,       // a mark, journal or index file removed
    SetAttribute = 32, // an update's attribute set on a header or key table
    Create = 64,       // a file made under a name that was free
    Place = 128,       // a file written under a fresh name, just before the check that the name still holds it
};

class ScopedFileCalls {
public:
    static constexpr uint64_t kNever = UINT64_MAX;
    static constexpr unsigned kFailable = static_cast<unsigned>(FileCall::Fsync) |
        static_cast<unsigned>(FileCall::Rename) | static_cast<unsigned>(FileCall::Unlink) |
        static_cast<unsigned>(FileCall::SetAttribute) | static_cast<unsigned>(FileCall::Truncate);

    struct Call {
        FileCall kind = FileCall::Write;
        std::string path;
        // With RecordContents: a write's offset and bytes, a length
        // change's length (in offset), a rename's source.
        uint64_t offset = 0;
        std::vector<uint8_t> bytes;
        std::string from;
    };

    explicit ScopedFileCalls(uint64_t failAt = kNever, unsigned kinds = kFailable, int error = EIO,
                             ScopedWriteFailure::AtLimit atLimit = ScopedWriteFailure::AtLimit::Fail,
                             uint64_t times = 1);
    ~ScopedFileCalls();
    ScopedFileCalls(const ScopedFileCalls&) = delete;
    ScopedFileCalls& operator=(const ScopedFileCalls&) = delete;

    std::vector<Call> Calls() const;
    // Keeps what each call changes in the record from now on.
    void RecordContents(bool on);
    // The calls of the kinds counted, failed ones included.
    uint64_t Counted() const;
    bool Triggered() const;

    static bool Active();
    // For the file layer, before each call: 0 to make it, else the error
    // number it fails with.
    static int Next(FileCall kind, const std::string& path);
    // The same for the calls whose contents the record may keep.
    static int NextWrite(const std::string& path, uint64_t offset, const void* bytes, size_t count);
    static int NextTruncate(const std::string& path, uint64_t length);
    static int NextRename(const std::string& from, const std::string& to);

    // Runs before every call recorded (outside the scope's lock): a test
    // does what another program would do at that moment, such as putting a
    // file under a name a writer has just removed and is about to make.
    void SetBeforeCall(std::function<void(FileCall kind, const std::string& path)> hook);

private:
    static int Record(Call call, const void* bytes, size_t count);
    int Take(Call call, const void* bytes, size_t count);

    mutable std::mutex m_mutex;
    bool m_contents = false;
    const uint64_t m_failAt;
    const unsigned m_kinds;
    const int m_error;
    const ScopedWriteFailure::AtLimit m_atLimit;
    const uint64_t m_times;
    uint64_t m_counted = 0;
    bool m_triggered = false;
    std::vector<Call> m_calls;
    std::function<void(FileCall, const std::string&)> m_beforeCall;
    ScopedFileCalls* m_outer = nullptr;
};

// Flushes switched off, as SQLite's tests run with synchronous=OFF: while a
// ScopedFlushesOff lives, the file layer's flushes of files and folders
// (CFile::Flush, SyncFolderOf) are recorded as ever but put nothing on the
// device. For tests that write thousands of games, whose order on the device
// other tests check.
class ScopedFlushesOff {
public:
    ScopedFlushesOff();
    ~ScopedFlushesOff();
    ScopedFlushesOff(const ScopedFlushesOff&) = delete;
    ScopedFlushesOff& operator=(const ScopedFlushesOff&) = delete;

    static bool Active();
};

} // namespace talvorn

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
#include <mutex>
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

} // namespace talvorn

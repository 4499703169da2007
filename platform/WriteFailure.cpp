/*
 * Makes writes, renames and other file calls fail at a chosen point while a scope object lives.
 * Each of the three failure scopes puts itself in a global slot and keeps the one it displaced,
 * which its destructor puts back, so scopes of one type must end in reverse order and only the
 * innermost counts. The static functions look in the slot and, when it is filled, pass the request
 * to that object's Take, which decides under the object's own mutex. The slot is read without that
 * mutex, so a scope must outlive calls in progress on other threads.
 */
#include "platform/WriteFailure.h"

#include <algorithm>
#include <atomic>

#include <unistd.h>

namespace talvorn {

namespace {

std::atomic<ScopedWriteFailure*> g_active{nullptr};
std::atomic<ScopedRenameFailure*> g_activeRename{nullptr};
std::atomic<ScopedFileCalls*> g_activeCalls{nullptr};
// A count rather than a flag, so these scopes may overlap and end in any order.
std::atomic<int> g_flushesOff{0};

} // namespace

ScopedWriteFailure::ScopedWriteFailure(uint64_t bytesAllowed, int error, AtLimit atLimit)
    : m_bytesAllowed(bytesAllowed), m_error(error), m_atLimit(atLimit)
{
    m_outer = g_active.exchange(this);
}

ScopedWriteFailure::~ScopedWriteFailure() { g_active.store(m_outer); }

bool ScopedWriteFailure::Triggered() const
{
    std::lock_guard lock(m_mutex);
    return m_triggered;
}

uint64_t ScopedWriteFailure::BytesWritten() const
{
    std::lock_guard lock(m_mutex);
    return m_written;
}

std::vector<uint64_t> ScopedWriteFailure::WriteBoundaries() const
{
    std::lock_guard lock(m_mutex);
    return m_boundaries;
}

bool ScopedWriteFailure::Active() { return g_active.load() != nullptr; }

// Returns how many of the count bytes may be written; *error is set only when that is fewer, and
// left alone otherwise.
size_t ScopedWriteFailure::Allow(size_t count, size_t pastEnd, int* error)
{
    ScopedWriteFailure* active = g_active.load();
    return active == nullptr ? count : active->Take(count, pastEnd, error);
}

size_t ScopedWriteFailure::Take(size_t count, size_t pastEnd, int* error)
{
    std::lock_guard lock(m_mutex);
    // With count 10 and pastEnd 4, 6 bytes still go through after the trigger; they are not added
    // to m_written.
    if (m_triggered) {
        // The disk is full: only bytes over a file's existing ones get there.
        const size_t inPlace = count - std::min(count, pastEnd);
        if (inPlace < count) *error = m_error;
        return inPlace;
    }
    // With 100 bytes allowed and 90 written, a write of 20 gets 10 and triggers. A write of
    // exactly 10 passes whole, and the next one that is not empty triggers. The min keeps the
    // subtraction from going below zero.
    const uint64_t room = m_bytesAllowed - std::min(m_written, m_bytesAllowed);
    // Ends before any byte of this write is granted; _exit runs no destructors and flushes no
    // stdio buffers.
    if (room < count && m_atLimit == AtLimit::EndProcess) ::_exit(kEndedStatus);
    const size_t allowed = static_cast<size_t>(std::min<uint64_t>(room, count));
    m_written += allowed;
    if (allowed < count) {
        m_triggered = true;
        *error = m_error;
    } else if (count > 0) {
        // The running total after each write granted in full; a cut one leaves no boundary.
        m_boundaries.push_back(m_written);
    }
    return allowed;
}

ScopedRenameFailure::ScopedRenameFailure(uint64_t failAt, int error, uint64_t times)
    : m_failAt(failAt), m_error(error), m_times(times)
{
    m_outer = g_activeRename.exchange(this);
}

ScopedRenameFailure::~ScopedRenameFailure() { g_activeRename.store(m_outer); }

uint64_t ScopedRenameFailure::Renames() const
{
    std::lock_guard lock(m_mutex);
    return m_renames;
}

bool ScopedRenameFailure::Triggered() const
{
    std::lock_guard lock(m_mutex);
    return m_triggered;
}

int ScopedRenameFailure::Next()
{
    ScopedRenameFailure* active = g_activeRename.load();
    return active == nullptr ? 0 : active->Take();
}

int ScopedRenameFailure::Take()
{
    std::lock_guard lock(m_mutex);
    const uint64_t number = m_renames++;
    // Numbers count from 0: m_failAt 2 with m_times 3 fails renames 2, 3 and 4. Subtracting,
    // instead of adding m_times to m_failAt, avoids overflow.
    if (m_failAt == kNever || number < m_failAt || number - m_failAt >= m_times) return 0;
    m_triggered = true;
    return m_error;
}

ScopedFileCalls::ScopedFileCalls(uint64_t failAt, unsigned kinds, int error, ScopedWriteFailure::AtLimit atLimit,
                                 uint64_t times)
    : m_failAt(failAt), m_kinds(kinds), m_error(error), m_atLimit(atLimit), m_times(times)
{
    m_outer = g_activeCalls.exchange(this);
}

ScopedFileCalls::~ScopedFileCalls() { g_activeCalls.store(m_outer); }

std::vector<ScopedFileCalls::Call> ScopedFileCalls::Calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

uint64_t ScopedFileCalls::Counted() const
{
    std::lock_guard lock(m_mutex);
    return m_counted;
}

bool ScopedFileCalls::Triggered() const
{
    std::lock_guard lock(m_mutex);
    return m_triggered;
}

bool ScopedFileCalls::Active() { return g_activeCalls.load() != nullptr; }

namespace {

// For a truncation, offset holds the new length; for a rename, path is the new name and from the
// old one.
ScopedFileCalls::Call MakeCall(FileCall kind, const std::string& path, uint64_t offset = 0,
                               const std::string& from = {})
{
    ScopedFileCalls::Call call;
    call.kind = kind;
    call.path = path;
    call.offset = offset;
    call.from = from;
    return call;
}

} // namespace

int ScopedFileCalls::Next(FileCall kind, const std::string& path) { return Record(MakeCall(kind, path), nullptr, 0); }

int ScopedFileCalls::NextWrite(const std::string& path, uint64_t offset, const void* bytes, size_t count)
{
    return Record(MakeCall(FileCall::Write, path, offset), bytes, count);
}

int ScopedFileCalls::NextTruncate(const std::string& path, uint64_t length)
{
    return Record(MakeCall(FileCall::Truncate, path, length), nullptr, 0);
}

int ScopedFileCalls::NextRename(const std::string& from, const std::string& to)
{
    return Record(MakeCall(FileCall::Rename, to, 0, from), nullptr, 0);
}

int ScopedFileCalls::Record(Call call, const void* bytes, size_t count)
{
    ScopedFileCalls* active = g_activeCalls.load();
    if (active == nullptr) return 0;
    std::function<void(FileCall, const std::string&)> hook;
    {
        // Copied under the lock and run outside it, so the hook may use locking methods such as
        // Calls without deadlock.
        std::lock_guard lock(active->m_mutex);
        hook = active->m_beforeCall;
    }
    if (hook) hook(call.kind, call.path);
    return active->Take(std::move(call), bytes, count);
}

void ScopedFileCalls::SetBeforeCall(std::function<void(FileCall kind, const std::string& path)> hook)
{
    std::lock_guard lock(m_mutex);
    m_beforeCall = std::move(hook);
}

void ScopedFileCalls::RecordContents(bool on)
{
    std::lock_guard lock(m_mutex);
    m_contents = on;
}

int ScopedFileCalls::Take(Call call, const void* bytes, size_t count)
{
    std::lock_guard lock(m_mutex);
    const FileCall kind = call.kind;
    if (!m_contents) {
        call.offset = 0;
        call.from.clear();
    } else if (bytes != nullptr) {
        const auto* from = static_cast<const uint8_t*>(bytes);
        call.bytes.assign(from, from + count);
    }
    // Kinds outside the mask are recorded but take no number, so they neither fail nor shift the
    // point of failure.
    if ((m_kinds & static_cast<unsigned>(kind)) == 0) {
        m_calls.push_back(std::move(call));
        return 0;
    }
    const uint64_t number = m_counted++;
    const bool fails = m_failAt != kNever && number >= m_failAt && number - m_failAt < m_times;
    if (fails && m_atLimit == ScopedWriteFailure::AtLimit::EndProcess) ::_exit(ScopedWriteFailure::kEndedStatus);
    // A call that fails changes nothing: it stays in the record without
    // its contents.
    if (fails) {
        call.bytes.clear();
        call.offset = 0;
        call.from.clear();
    }
    m_calls.push_back(std::move(call));
    if (!fails) return 0;
    m_triggered = true;
    return m_error;
}

ScopedFlushesOff::ScopedFlushesOff() { ++g_flushesOff; }

ScopedFlushesOff::~ScopedFlushesOff() { --g_flushesOff; }

bool ScopedFlushesOff::Active() { return g_flushesOff.load() > 0; }

} // namespace talvorn

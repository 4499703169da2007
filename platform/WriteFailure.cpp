#include "platform/WriteFailure.h"

#include <algorithm>
#include <atomic>

#include <unistd.h>

namespace talvorn {

namespace {

std::atomic<ScopedWriteFailure*> g_active{nullptr};
std::atomic<ScopedRenameFailure*> g_activeRename{nullptr};
std::atomic<ScopedFileCalls*> g_activeCalls{nullptr};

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

size_t ScopedWriteFailure::Allow(size_t count, size_t pastEnd, int* error)
{
    ScopedWriteFailure* active = g_active.load();
    return active == nullptr ? count : active->Take(count, pastEnd, error);
}

size_t ScopedWriteFailure::Take(size_t count, size_t pastEnd, int* error)
{
    std::lock_guard lock(m_mutex);
    if (m_triggered) {
        // The disk is full: only bytes over a file's existing ones get there.
        const size_t inPlace = count - std::min(count, pastEnd);
        if (inPlace < count) *error = m_error;
        return inPlace;
    }
    const uint64_t room = m_bytesAllowed - std::min(m_written, m_bytesAllowed);
    if (room < count && m_atLimit == AtLimit::EndProcess) ::_exit(kEndedStatus);
    const size_t allowed = static_cast<size_t>(std::min<uint64_t>(room, count));
    m_written += allowed;
    if (allowed < count) {
        m_triggered = true;
        *error = m_error;
    } else if (count > 0) {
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

int ScopedFileCalls::Next(FileCall kind, const std::string& path)
{
    ScopedFileCalls* active = g_activeCalls.load();
    if (active == nullptr) return 0;
    std::function<void(FileCall, const std::string&)> hook;
    {
        std::lock_guard lock(active->m_mutex);
        hook = active->m_beforeCall;
    }
    if (hook) hook(kind, path);
    return active->Take(kind, path);
}

void ScopedFileCalls::SetBeforeCall(std::function<void(FileCall kind, const std::string& path)> hook)
{
    std::lock_guard lock(m_mutex);
    m_beforeCall = std::move(hook);
}

int ScopedFileCalls::Take(FileCall kind, const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({kind, path});
    if ((m_kinds & static_cast<unsigned>(kind)) == 0) return 0;
    const uint64_t number = m_counted++;
    if (m_failAt == kNever || number < m_failAt || number - m_failAt >= m_times) return 0;
    if (m_atLimit == ScopedWriteFailure::AtLimit::EndProcess) ::_exit(ScopedWriteFailure::kEndedStatus);
    m_triggered = true;
    return m_error;
}

} // namespace talvorn

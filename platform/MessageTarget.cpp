/*
 * Carries messages from posting threads to targets on the thread that pumps the queue. A target
 * registers in its constructor and gets a number; posts name that number, and the queue looks it
 * up on posting and again on delivery. One mutex guards the entries, the target table and the wake
 * hook, and is released before a handler or the hook runs. The queue must outlive its targets and
 * the use of their handles.
 */
#include "platform/MessageTarget.h"

namespace talvorn {

CMessageQueue::~CMessageQueue() = default;

CMessageQueue& CMessageQueue::Main()
{
    static CMessageQueue queue;
    return queue;
}

void CMessageQueue::SetWakeHook(std::function<void()> hook)
{
    std::lock_guard lock(m_mutex);
    m_wakeHook = std::move(hook);
}

uint64_t CMessageQueue::Register(CMessageTarget* target)
{
    std::lock_guard lock(m_mutex);
    // Numbers count up from 1 and are not handed out again, so an old handle cannot reach a newer
    // target.
    const uint64_t id = m_nextId++;
    m_targets.emplace(id, target);
    return id;
}

void CMessageQueue::Unregister(uint64_t id)
{
    std::deque<Entry> dropped;
    {
        std::lock_guard lock(m_mutex);
        // The target and its queued entries go under one lock, so no post can add an entry in
        // between.
        m_targets.erase(id);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->m_target == id) {
                dropped.push_back(std::move(*it));
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Payload destructors run outside the lock: they may post again.
}

bool CMessageQueue::Post(uint64_t target, CMessage message)
{
    std::function<void()> hook;
    {
        std::lock_guard lock(m_mutex);
        if (m_targets.find(target) == m_targets.end()) return false;
        m_entries.push_back({target, std::move(message)});
        // Copied so that it can run after the lock is released; a hook that calls back into the
        // queue would otherwise deadlock.
        hook = m_wakeHook;
    }
    m_posted.notify_all();
    if (hook) hook();
    return true;
}

size_t CMessageQueue::PumpPending()
{
    size_t count;
    {
        std::lock_guard lock(m_mutex);
        // Counting once ends the pump even if handlers keep posting.
        count = m_entries.size();
    }
    size_t delivered = 0;
    for (size_t i = 0; i < count; ++i) {
        CMessageTarget* target = nullptr;
        CMessage message;
        {
            std::lock_guard lock(m_mutex);
            // A handler may destroy a target, which removes entries, so fewer than count may be
            // left.
            if (m_entries.empty()) break;
            Entry entry = std::move(m_entries.front());
            m_entries.pop_front();
            auto it = m_targets.find(entry.m_target);
            if (it == m_targets.end()) continue;
            target = it->second;
            message = std::move(entry.m_message);
        }
        // Targets are destroyed on the pumping thread only, so the target
        // found above is alive while its message is delivered.
        target->OnMessage(message);
        ++delivered;
    }
    return delivered;
}

size_t CMessageQueue::WaitAndPump(std::chrono::milliseconds timeout)
{
    {
        std::unique_lock lock(m_mutex);
        // Returns at once if something is already queued, and the condition filters out spurious
        // wake-ups. After a timeout the pump finds nothing and returns 0.
        m_posted.wait_for(lock, timeout, [this] { return !m_entries.empty(); });
    }
    return PumpPending();
}

size_t CMessageQueue::PendingCount() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

// Registers before m_handler is set, which works because nobody else knows the number yet.
CMessageTarget::CMessageTarget(CMessageQueue& queue, Handler handler)
    : m_queue(queue), m_id(queue.Register(this)), m_handler(std::move(handler))
{ }

// Must run on the pumping thread: PumpPending calls the target without the lock, so destroying it
// elsewhere could free it in mid-delivery.
CMessageTarget::~CMessageTarget() { m_queue.Unregister(m_id); }

bool CMessageTargetHandle::PostMessage(unsigned id, uintptr_t wParam, intptr_t lParam,
                                       std::unique_ptr<CMessagePayload> payload) const
{
    // Covers a default-made handle. Only a lost target is detected later, by Post; the queue
    // itself is held by bare pointer.
    if (m_queue == nullptr) return false;
    CMessage message;
    message.m_id = id;
    message.m_wParam = wParam;
    message.m_lParam = lParam;
    message.m_payload = std::move(payload);
    return m_queue->Post(m_id, std::move(message));
}

bool CMessageTarget::PostMessage(unsigned id, uintptr_t wParam, intptr_t lParam,
                                 std::unique_ptr<CMessagePayload> payload)
{
    CMessage message;
    message.m_id = id;
    message.m_wParam = wParam;
    message.m_lParam = lParam;
    message.m_payload = std::move(payload);
    return m_queue.Post(m_id, std::move(message));
}

void CMessageTarget::OnMessage(CMessage& message)
{
    // The handler may move the payload out; what it leaves is freed when PumpPending finishes with
    // this message.
    if (m_handler) m_handler(message);
}

} // namespace talvorn

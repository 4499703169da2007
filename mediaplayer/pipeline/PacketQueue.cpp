/*
 * A bounded first-in, first-out queue between threads that push packets and threads that pop them.
 * Push waits while it is full and Pop while it is empty, and each wakes one waiter on the other
 * side. m_mutex guards the packets, their byte total and the abort flag. Abort ends the waits with
 * an exception until Reset or Init lifts it.
 */
#include "mediaplayer/pipeline/PacketQueue.h"

namespace talvorn::media {
namespace {

// What a queued packet holds in memory: its bytes and its record, so that
// a byte limit also bounds the number of empty packets.
size_t SizeOf(const PacketHolder& holder)
{
    if (!holder.m_packet) return 0;
    const size_t bytes = holder.m_packet->size > 0 ? static_cast<size_t>(holder.m_packet->size) : 0;
    return bytes + sizeof(AVPacket) + AV_INPUT_BUFFER_PADDING_SIZE;
}

} // namespace

void CPacketQueue::Init(size_t capacity)
{
    std::lock_guard lock(m_mutex);
    m_packets.clear();
    m_bytes = 0;
    m_abort = false;
    // A capacity of 0 would equal the empty queue's size and make Push wait until an abort.
    m_capacity = capacity == 0 ? 1 : capacity;
}

void CPacketQueue::Push(PacketHolder holder)
{
    std::unique_lock lock(m_mutex);
    while (m_packets.size() == m_capacity) {
        m_notFull.wait(lock, [&] { return m_abort || m_packets.size() != m_capacity; });
        // Tested only after a wait, so an aborted queue with room still accepts packets.
        if (m_abort) throw AbortException();
    }
    m_bytes += SizeOf(holder);
    m_packets.push_back(std::move(holder));
    lock.unlock();
    m_notEmpty.notify_one();
}

PacketHolder CPacketQueue::Pop()
{
    std::unique_lock lock(m_mutex);
    while (m_packets.empty()) {
        m_notEmpty.wait(lock, [&] { return m_abort || !m_packets.empty(); });
        if (m_abort) throw AbortException();
    }
    PacketHolder holder = std::move(m_packets.front());
    m_packets.pop_front();
    m_bytes -= SizeOf(holder);
    lock.unlock();
    m_notFull.notify_one();
    return holder;
}

bool CPacketQueue::PopDue(int64_t milliseconds, PacketHolder& holder)
{
    std::unique_lock lock(m_mutex);
    // Looks at the front only and does not wait for packets; an end marker stays for Pop to take.
    if (m_packets.empty() || m_packets.front().IsEnd() || m_packets.front().m_milliseconds > milliseconds) return false;
    holder = std::move(m_packets.front());
    m_packets.pop_front();
    m_bytes -= SizeOf(holder);
    lock.unlock();
    m_notFull.notify_one();
    return true;
}

void CPacketQueue::Abort()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so a thread about to wait cannot miss it.
        m_abort = true;
    }
    m_notEmpty.notify_all();
    m_notFull.notify_all();
}

void CPacketQueue::Reset()
{
    std::lock_guard lock(m_mutex);
    m_abort = false;
}

void CPacketQueue::Clear()
{
    // Declared outside the locked block, so the packets are freed after the mutex is released.
    std::deque<PacketHolder> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_packets);
        m_bytes = 0;
    }
    m_notFull.notify_all();
}

size_t CPacketQueue::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_packets.size();
}

size_t CPacketQueue::Bytes() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

} // namespace talvorn::media

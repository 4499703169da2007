#pragma once
// A blocking FIFO of packets between the read thread and the decode thread,
// each held with its time in milliseconds (worked out by the read thread, the
// only one that may look at the demuxer's streams). A holder without a packet
// marks the end of the file. Push blocks while the queue holds
// its capacity, Pop while it is empty; Abort releases every waiter, which then
// throws AbortException. The queue also counts the bytes it holds, so a
// caller can bound a queue that has no packet limit.

#include "mediaplayer/pipeline/AvHandles.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>

namespace talvorn::media {

struct AbortException : std::exception {
    const char* what() const noexcept override { return "packet queue aborted"; }
};

struct PacketHolder {
    PacketPtr m_packet;
    int64_t m_milliseconds = 0;

    bool IsEnd() const { return !m_packet; }
};

class CPacketQueue {
public:
    static constexpr size_t kUnbounded = static_cast<size_t>(-1);

    CPacketQueue() = default;
    CPacketQueue(const CPacketQueue&) = delete;
    CPacketQueue& operator=(const CPacketQueue&) = delete;
    ~CPacketQueue() { Destroy(); }

    void Init(size_t capacity);
    void Push(PacketHolder holder);
    PacketHolder Pop();
    // Pops the head when there is one, it is not the end marker and its
    // time is not after `milliseconds`; never blocks.
    bool PopDue(int64_t milliseconds, PacketHolder& holder);
    // Sets the abort flag and wakes every waiter.
    void Abort();
    // Clears the abort flag, so the queue can be used again.
    void Reset();
    // Frees every queued packet.
    void Clear();
    void Destroy() { Clear(); }

    size_t Count() const;
    size_t Bytes() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_notEmpty;
    std::condition_variable m_notFull;
    std::deque<PacketHolder> m_packets;
    size_t m_capacity = kUnbounded;
    size_t m_bytes = 0;
    bool m_abort = false;
};

} // namespace talvorn::media

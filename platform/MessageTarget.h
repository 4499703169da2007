#pragma once
// Message targets: the stand-in for hidden windows that receive posted
// messages. Any thread posts a numbered message with two words and an owned
// payload to a target; the message is delivered on the thread that pumps the
// target's queue (the user-interface thread). In the program the queue's wake
// hook asks the GUI toolkit to pump on its event loop; tests pump themselves.
//
// A target that is destroyed drops the messages still queued for it: their
// payloads are freed without delivery, and later posts to it fail.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <unordered_map>

namespace talvorn {

// First number of the application message range.
inline constexpr unsigned kAppMessageBase = 0x8000;

// Base of every payload carried by a message; the receiver owns it.
class CMessagePayload {
public:
    virtual ~CMessagePayload() = default;
};

// A payload holding one value of any movable type.
template <class T>
class CValuePayload : public CMessagePayload {
public:
    explicit CValuePayload(T value) : m_value(std::move(value)) { }
    T m_value;
};

template <class T>
std::unique_ptr<CMessagePayload> MakePayload(T value)
{
    return std::make_unique<CValuePayload<T>>(std::move(value));
}

struct CMessage {
    unsigned m_id = 0;
    uintptr_t m_wParam = 0;
    intptr_t m_lParam = 0;
    std::unique_ptr<CMessagePayload> m_payload;

    // The payload's value when it holds a T, else null.
    template <class T>
    T* PayloadValue() const
    {
        auto* holder = dynamic_cast<CValuePayload<T>*>(m_payload.get());
        return holder ? &holder->m_value : nullptr;
    }
};

class CMessageTarget;

// A copyable name of a target that worker threads keep: posting through it
// after the target was destroyed fails instead of touching freed memory.
class CMessageTargetHandle {
public:
    CMessageTargetHandle() = default;
    bool PostMessage(unsigned id, uintptr_t wParam = 0, intptr_t lParam = 0,
                     std::unique_ptr<CMessagePayload> payload = {}) const;
    bool IsNull() const { return m_queue == nullptr; }

private:
    friend class CMessageTarget;
    CMessageTargetHandle(class CMessageQueue* queue, uint64_t id) : m_queue(queue), m_id(id) { }
    class CMessageQueue* m_queue = nullptr;
    uint64_t m_id = 0;
};

class CMessageQueue {
public:
    CMessageQueue() = default;
    CMessageQueue(const CMessageQueue&) = delete;
    CMessageQueue& operator=(const CMessageQueue&) = delete;
    ~CMessageQueue();

    // The queue of the user-interface thread.
    static CMessageQueue& Main();

    // Called after every post, on the posting thread, without the queue's lock:
    // the program uses it to schedule PumpPending on the GUI event loop.
    void SetWakeHook(std::function<void()> hook);

    // Delivers every message queued now (not those posted while delivering);
    // returns how many were delivered.
    size_t PumpPending();
    // Waits up to `timeout` for a message, then pumps; returns how many were
    // delivered.
    size_t WaitAndPump(std::chrono::milliseconds timeout);
    size_t PendingCount() const;

private:
    friend class CMessageTarget;
    friend class CMessageTargetHandle;
    struct Entry {
        uint64_t m_target;
        CMessage m_message;
    };

    uint64_t Register(CMessageTarget* target);
    void Unregister(uint64_t id);
    bool Post(uint64_t target, CMessage message);

    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<Entry> m_entries;
    std::unordered_map<uint64_t, CMessageTarget*> m_targets;
    uint64_t m_nextId = 1;
    std::function<void()> m_wakeHook;
};

class CMessageTarget {
public:
    using Handler = std::function<void(CMessage&)>;

    explicit CMessageTarget(CMessageQueue& queue = CMessageQueue::Main(), Handler handler = {});
    virtual ~CMessageTarget();
    CMessageTarget(const CMessageTarget&) = delete;
    CMessageTarget& operator=(const CMessageTarget&) = delete;

    void SetHandler(Handler handler) { m_handler = std::move(handler); }
    CMessageTargetHandle GetHandle() { return CMessageTargetHandle(&m_queue, m_id); }

    // Safe from any thread. Returns false when the target is gone; the payload
    // is then freed.
    bool PostMessage(unsigned id, uintptr_t wParam = 0, intptr_t lParam = 0,
                     std::unique_ptr<CMessagePayload> payload = {});

protected:
    // Runs on the pumping thread; by default calls the handler.
    virtual void OnMessage(CMessage& message);

private:
    friend class CMessageQueue;
    CMessageQueue& m_queue;
    uint64_t m_id;
    Handler m_handler;
};

} // namespace talvorn

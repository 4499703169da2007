#pragma once
// The base of the per-document notifiers: windows subscribe a listener and
// keep the returned CSubscription as a member (or hand it to their pane's
// Hold), so the registration ends with the window.
//  - Notify (user-interface thread) calls every live subscriber at once, in
//    subscription order; one whose subscription ended during the round is
//    skipped.
//  - Post (any thread) sends an owned payload through a message target on the
//    user-interface queue; on delivery it is handed to the subscribers alive
//    then, in order.
// Subscriptions may outlive the notifier: ending them afterwards does nothing.

#include "platform/MessageTarget.h"
#include "platform/Subscription.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace talvorn {

template <class Listener>
class CNotifier {
public:
    explicit CNotifier(CMessageQueue& queue = CMessageQueue::Main())
        : m_state(std::make_shared<State>()), m_target(queue, [this](CMessage& message) { Deliver(message); })
    { }
    CNotifier(const CNotifier&) = delete;
    CNotifier& operator=(const CNotifier&) = delete;

    // User-interface thread. The listener stays registered until the
    // subscription ends.
    [[nodiscard]] CSubscription Subscribe(Listener& listener)
    {
        const uint64_t id = m_state->m_nextId++;
        m_state->m_entries.push_back({id, &listener});
        std::weak_ptr<State> weak = m_state;
        return CSubscription([weak, id] {
            if (const auto state = weak.lock()) state->Remove(id);
        });
    }

    size_t GetCount() const { return m_state->m_entries.size(); }

    // User-interface thread: call(listener) for each live subscriber, now.
    template <class Call>
    void Notify(Call&& call)
    {
        // A snapshot of the ids: subscribers may end or add subscriptions
        // while being called; those added now wait for the next round.
        std::vector<uint64_t> ids;
        ids.reserve(m_state->m_entries.size());
        for (const Entry& entry : m_state->m_entries)
            ids.push_back(entry.m_id);
        const std::shared_ptr<State> keep = m_state;
        for (uint64_t id : ids) {
            if (Listener* listener = keep->Find(id)) call(*listener);
        }
    }

    // Any thread: deliver(listener, value) for each subscriber alive when the
    // message arrives on the user-interface thread. False when the message
    // could not be queued (the value is then dropped).
    template <class T, class Deliver>
    bool Post(T value, Deliver deliver)
    {
        return m_target.PostMessage(kPostedMessage, 0, 0,
                                    std::make_unique<CPosted<T, Deliver>>(std::move(value), std::move(deliver)));
    }

private:
    static constexpr unsigned kPostedMessage = kAppMessageBase + 1;

    struct Entry {
        uint64_t m_id;
        Listener* m_listener;
    };
    struct State {
        std::vector<Entry> m_entries;
        uint64_t m_nextId = 1;

        Listener* Find(uint64_t id) const
        {
            for (const Entry& entry : m_entries)
                if (entry.m_id == id) return entry.m_listener;
            return nullptr;
        }
        void Remove(uint64_t id)
        {
            std::erase_if(m_entries, [id](const Entry& entry) { return entry.m_id == id; });
        }
    };

    class CPostedBase : public CMessagePayload {
    public:
        virtual void Run(CNotifier& notifier) = 0;
    };
    template <class T, class Deliver>
    class CPosted : public CPostedBase {
    public:
        CPosted(T value, Deliver deliver) : m_value(std::move(value)), m_deliver(std::move(deliver)) { }
        void Run(CNotifier& notifier) override
        {
            notifier.Notify([this](Listener& listener) { m_deliver(listener, m_value); });
        }

    private:
        T m_value;
        Deliver m_deliver;
    };

    void Deliver(CMessage& message)
    {
        if (auto* posted = dynamic_cast<CPostedBase*>(message.m_payload.get())) posted->Run(*this);
    }

    std::shared_ptr<State> m_state;
    CMessageTarget m_target;
};

} // namespace talvorn

/*
 * Checks CNotifier, which calls its subscribers directly with Notify or later, through the message
 * queue, with Post. A CSubscription keeps a subscriber registered until it is ended or destroyed.
 * The tests change subscriptions in the middle of a round, between post and pump, after the
 * notifier is gone, and while other threads post.
 */
#include "platform/Notifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace talvorn {
namespace {

struct Recorder {
    Recorder(std::vector<std::string>* log_, std::string name_) : log(log_), name(std::move(name_)) { }
    std::vector<std::string>* log;
    std::string name;
    std::function<void()> onCall;
    void Called(const std::string& what)
    {
        log->push_back(name + ":" + what);
        // Runs after the entry is logged, so a test can change subscriptions in the middle of a
        // round.
        if (onCall) onCall();
    }
};

TEST(Notifier, NotifyCallsLiveSubscribersInOrderAndSkipsOnesEndedDuringTheRound)
{
    CMessageQueue queue;
    CNotifier<Recorder> notifier(queue);
    std::vector<std::string> log;
    Recorder a{&log, "a"}, b{&log, "b"}, c{&log, "c"};
    CSubscription sa = notifier.Subscribe(a);
    CSubscription sb = notifier.Subscribe(b);
    CSubscription sc = notifier.Subscribe(c);
    Recorder late{&log, "late"};
    CSubscription sLate;
    // a ends c's subscription and adds a new one while being called.
    a.onCall = [&] {
        sc.End();
        // a is called in both rounds; without this check the second round would subscribe late
        // again.
        if (!sLate.IsActive()) sLate = notifier.Subscribe(late);
    };

    notifier.Notify([](Recorder& r) { r.Called("1"); });
    // c is skipped because a ended it before its turn, and late, added during the round, waits for
    // the next one.
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1"}));

    log.clear();
    sb.End();
    notifier.Notify([](Recorder& r) { r.Called("2"); });
    EXPECT_EQ(log, (std::vector<std::string>{"a:2", "late:2"}));
    EXPECT_EQ(notifier.GetCount(), 2u);
}

TEST(Notifier, PostDeliversOwnedPayloadOnPumpToSubscribersAliveThen)
{
    CMessageQueue queue;
    CNotifier<Recorder> notifier(queue);
    std::vector<std::string> log;
    Recorder a{&log, "a"}, b{&log, "b"};
    CSubscription sa = notifier.Subscribe(a);
    auto sb = std::make_unique<CSubscription>(notifier.Subscribe(b));

    std::thread worker([&] {
        // The payload can only be moved, so the notifier owns it and lends it to the callback by
        // reference.
        EXPECT_TRUE(notifier.Post(std::make_unique<std::string>("x"),
                                  [](Recorder& r, std::unique_ptr<std::string>& text) { r.Called(*text); }));
    });
    worker.join();
    EXPECT_TRUE(log.empty());
    sb.reset(); // ended before the post arrives
    // The result counts posts, not calls: one post was delivered, and only a was still subscribed
    // to receive it.
    EXPECT_EQ(queue.PumpPending(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"a:x"}));
}

TEST(Notifier, SubscriptionOutlivingTheNotifierEndsQuietlyAndQueuedPostsAreDropped)
{
    CMessageQueue queue;
    std::vector<std::string> log;
    Recorder a{&log, "a"};
    CSubscription sa;
    {
        // The scope destroys the notifier while a post is queued and sa is still active. Ending sa
        // afterwards must not reach into the destroyed notifier.
        CNotifier<Recorder> notifier(queue);
        sa = notifier.Subscribe(a);
        EXPECT_TRUE(notifier.Post(1, [](Recorder& r, int) { r.Called("late"); }));
    }
    sa.End();
    EXPECT_EQ(queue.PumpPending(), 0u);
    EXPECT_TRUE(log.empty());
}

TEST(Notifier, ManyThreadsPostWhileTheUserInterfaceThreadSubscribesAndPumps)
{
    CMessageQueue queue;
    CNotifier<Recorder> notifier(queue);
    std::vector<std::string> log;
    Recorder a{&log, "a"};
    CSubscription sa = notifier.Subscribe(a);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            // The callbacks run only in PumpPending on the test's thread, so the log needs no
            // lock.
            for (int i = 0; i < 50; ++i)
                notifier.Post(i, [](Recorder& r, int) { r.Called("p"); });
        });
    size_t delivered = 0;
    for (int round = 0; round < 20; ++round) {
        Recorder extra{&log, "extra"};
        // Declared after extra and so destroyed before it: the subscription ends while its
        // subscriber still exists.
        CSubscription se = notifier.Subscribe(extra);
        delivered += queue.PumpPending();
    }
    for (auto& worker : workers)
        worker.join();
    // Takes what was posted after the last round. Together the pumps deliver 4 * 50 = 200 posts.
    delivered += queue.PumpPending();
    EXPECT_EQ(delivered, 200u);
    // Only a's entries are counted, because how many posts extra sees depends on timing.
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:p"), 200);
}

} // namespace
} // namespace talvorn

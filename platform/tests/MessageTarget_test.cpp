/*
 * Checks how posted messages travel from any thread through a CMessageQueue to the handler of a
 * CMessageTarget. Posting only queues and wakes; the handler runs inside the pump call, on the
 * thread that pumps. The tests cover order per sender, ownership of payloads when the target is
 * gone, and posts made from within a handler.
 */
#include "platform/MessageTarget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace talvorn {

namespace {

// Counts its destructions, to see that every payload is freed once.
struct Tracked : CMessagePayload {
    explicit Tracked(std::atomic<int>& freed, int value) : freed(freed), value(value) { }
    ~Tracked() override { ++freed; }
    // Refers to the test's counter, which has to outlive every payload that is still queued.
    std::atomic<int>& freed;
    int value;
};

TEST(MessageTarget, MessagesFromWorkersArriveInOrderOnThePumpingThread)
{
    CMessageQueue queue;
    std::atomic<int> wakes{0};
    queue.SetWakeHook([&] { ++wakes; });
    std::vector<std::pair<unsigned, int>> received;
    const auto pumpThread = std::this_thread::get_id();
    CMessageTarget target(queue, [&](CMessage& message) {
        EXPECT_EQ(std::this_thread::get_id(), pumpThread);
        received.emplace_back(message.m_id, *message.PayloadValue<int>());
    });

    std::vector<std::thread> workers;
    // t is captured by value because the loop changes it while the workers run.
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i)
                EXPECT_TRUE(target.PostMessage(kAppMessageBase + t, 0, 0, MakePayload(i)));
        });
    for (auto& worker : workers)
        worker.join();

    // The workers are joined, so all 4 * 100 messages are queued by now and one pump takes them;
    // the wake hook ran once for each post.
    EXPECT_EQ(queue.PumpPending(), 400u);
    EXPECT_EQ(wakes.load(), 400);
    ASSERT_EQ(received.size(), 400u);
    // Each worker's messages keep their order.
    std::vector<int> next(4, 0);
    // Messages of different workers may interleave, so each id has its own counter: the first
    // message with id kAppMessageBase + 2 must carry 0, the next one 1.
    for (const auto& [id, value] : received)
        EXPECT_EQ(value, next[id - kAppMessageBase]++);
}

TEST(MessageTarget, DestroyedTargetFreesQueuedPayloadsAndRefusesPosts)
{
    CMessageQueue queue;
    std::atomic<int> freed{0};
    int delivered = 0;
    auto target = std::make_unique<CMessageTarget>(queue, [&](CMessage&) { ++delivered; });
    CMessageTargetHandle handle = target->GetHandle();
    ASSERT_TRUE(handle.PostMessage(kAppMessageBase + 5, 7, -1, std::make_unique<Tracked>(freed, 1)));
    ASSERT_TRUE(handle.PostMessage(kAppMessageBase + 6, 0, 0, std::make_unique<Tracked>(freed, 2)));
    // Both queued payloads are freed here, not at the next pump. The handle stays usable and
    // reports the refusal, and the refused payload is freed as well, which brings the count to 3.
    target.reset();
    EXPECT_EQ(freed.load(), 2);
    EXPECT_FALSE(handle.PostMessage(kAppMessageBase + 5, 0, 0, std::make_unique<Tracked>(freed, 3)));
    EXPECT_EQ(freed.load(), 3);
    EXPECT_EQ(queue.PumpPending(), 0u);
    EXPECT_EQ(delivered, 0);
}

TEST(MessageTarget, PostsDuringDeliveryWaitForTheNextPump)
{
    CMessageQueue queue;
    std::vector<uintptr_t> seen;
    CMessageTarget target(queue);
    target.SetHandler([&](CMessage& message) {
        seen.push_back(message.m_wParam);
        // Message 1 posts 2 and 2 posts 3, where the chain stops. Each pump delivers one message,
        // as the new one waits for the next round; otherwise a handler that keeps posting could
        // hold the pump forever.
        if (message.m_wParam < 3) target.PostMessage(message.m_id, message.m_wParam + 1);
    });
    target.PostMessage(kAppMessageBase, 1);
    EXPECT_EQ(queue.PumpPending(), 1u);
    EXPECT_EQ(queue.WaitAndPump(std::chrono::milliseconds(100)), 1u);
    EXPECT_EQ(queue.PumpPending(), 1u);
    EXPECT_EQ(queue.PumpPending(), 0u);
    EXPECT_EQ(seen, (std::vector<uintptr_t>{1, 2, 3}));
}

} // namespace

} // namespace talvorn

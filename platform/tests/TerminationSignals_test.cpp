/*
 * Raises real signals in the test process and checks that they go to the installed receiver while
 * its object lives, and to the handler set before it afterwards. The receiver appends to a list
 * under a mutex and wakes the test, which waits with a time limit. The earlier handler only counts
 * its calls.
 */
#include "platform/TerminationSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <vector>

using namespace talvorn;

namespace {

std::atomic<int> g_earlierHandlerCalls{0};
void EarlierHandler(int) { ++g_earlierHandlerCalls; }

struct SignalsReceived {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> signals;

    bool WaitFor(size_t count)
    {
        std::unique_lock lock(mutex);
        // The predicate also counts signals that came before the wait began; false means 20
        // seconds passed without enough of them.
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return signals.size() >= count; });
    }
};

} // namespace

// Each signal reaches the receiver off the handler; one object at a time;
// once it ends, the handlers it replaced are back.
TEST(TerminationSignalsTest, SignalsReachTheReceiverAndTheEarlierHandlersComeBack)
{
    struct sigaction earlier { };
    earlier.sa_handler = EarlierHandler;
    sigemptyset(&earlier.sa_mask);
    struct sigaction saved[2];
    ASSERT_EQ(::sigaction(SIGTERM, &earlier, &saved[0]), 0);
    ASSERT_EQ(::sigaction(SIGHUP, &earlier, &saved[1]), 0);

    // Declared outside the block because the receiver uses it by reference for as long as it is
    // installed.
    SignalsReceived received;
    std::wstring error;
    {
        auto signals = CTerminationSignals::Install(
            [&](int signal) {
                std::lock_guard lock(received.mutex);
                received.signals.push_back(signal);
                received.changed.notify_all();
            },
            error);
        ASSERT_NE(signals, nullptr) << error.size();
        std::wstring second;
        EXPECT_EQ(CTerminationSignals::Install([](int) {}, second), nullptr);
        EXPECT_FALSE(second.empty());

        ASSERT_EQ(std::raise(SIGTERM), 0);
        ASSERT_EQ(std::raise(SIGHUP), 0);
        ASSERT_TRUE(received.WaitFor(2));
        EXPECT_EQ(received.signals, (std::vector<int>{SIGTERM, SIGHUP}));
        EXPECT_EQ(g_earlierHandlerCalls.load(), 0);
    }
    // std::raise returns only after the handler has run, so the count can be checked without
    // waiting.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(g_earlierHandlerCalls.load(), 1);

    ::sigaction(SIGTERM, &saved[0], nullptr);
    ::sigaction(SIGHUP, &saved[1], nullptr);
}

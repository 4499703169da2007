#include "views/GameNotifier.h"

#include "core/tests/GameTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace talvorn {
namespace {

// Logs the calls of the two interfaces it implements, and may run an action
// on its first call.
class CView : public CGamePathListener, public CGameTreeListener {
public:
    CView(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) { }
    void OnPathChanged(CGame&) override { Log("path"); }
    void OnTreeChanged(CGame&, CMoveNode&, int kind, int, bool) override { Log("tree" + std::to_string(kind)); }
    std::function<void()> m_onCall;

private:
    void Log(const std::string& what)
    {
        m_log.push_back(m_name + ":" + what);
        if (auto action = std::exchange(m_onCall, nullptr)) action();
    }
    std::vector<std::string>& m_log;
    std::string m_name;
};

TEST(GameNotifier, PassesTheGameCallsOnAtOnceInSubscriptionOrderAndEndsWithTheSubscription)
{
    CMessageQueue queue;
    CGame game;
    std::vector<std::string> log;
    CView first(log, "first"), second(log, "second"), third(log, "third");
    {
        CGameNotifier notifier(game, queue);
        EXPECT_EQ(game.GetListenerCount(), 7);
        CSubscription s1 = notifier.Subscribe(first);
        CSubscription s2 = notifier.Subscribe(second);
        CSubscription s3 = notifier.Subscribe(third);
        // The first view ends the third's subscription while it is called.
        first.m_onCall = [&] { s3.End(); };

        game.NotifyTreeChanged(MoveEntryAction::Overwrite, 0, false);
        EXPECT_EQ(log, (std::vector<std::string>{"first:tree128", "second:tree128"}));
        EXPECT_EQ(queue.PendingCount(), 0u); // nothing waits for the queue

        log.clear();
        s2.End();
        game.NotifyPathChanged();
        EXPECT_EQ(log, (std::vector<std::string>{"first:path"}));
    }
    EXPECT_EQ(game.GetListenerCount(), 0);
}

} // namespace
} // namespace talvorn

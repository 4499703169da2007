/*
 * Checks how a notifier with a local and an online source switches between them, and whose replies
 * reach its subscribers. In the first test the scripted sources and the listener write to one
 * shared log, so comparing it proves the order of calls across objects. The second test builds the
 * notifier from online settings instead and queries its local source before and after it gets a
 * book.
 */
#include "databases/books/BookNotifier.h"
#include "databases/books/LocalBookSource.h"
#include "databases/online/OnlineSettings.h"
#include "databases/tests/ScriptedBookSource.h"

#include <gtest/gtest.h>

using namespace talvorn;
using talvorn::testing::CScriptedBookSource;

namespace {

class CLoggingListener : public IBookNotifierListener {
public:
    explicit CLoggingListener(std::vector<std::string>& log) : m_log(log) { }
    void OnBookMoves(CBookSource&, int requestId, const std::vector<CMoveNode>& moves,
                     const std::vector<CBookStatistics>&, const CBookStatistics&) override
    {
        // Logs the request number, then the number of moves: "moves 0 1" is request 0 answered
        // with one move.
        m_log.push_back("moves " + std::to_string(requestId) + " " + std::to_string(moves.size()));
    }
    void OnBookSourceChanging(CBookSource& next) override { m_log.push_back("changing to " + Name(next)); }
    void OnBookSourceChanged(CBookSource& current) override { m_log.push_back("changed to " + Name(current)); }

    // Must be set before the first switch, since Name dereferences it without a check.
    CBookNotifier* m_notifier = nullptr;

private:
    std::string Name(CBookSource& source) const
    {
        return &source == &m_notifier->GetOnlineSource() ? "online" : "local";
    }
    // Owned by the test and shared with the scripted sources, so it has to outlive the listener.
    std::vector<std::string>& m_log;
};

class CNoMovesBook : public COpeningBook {
public:
    ChessMove ChooseMove(const PositionSetup&) override { return {}; }
    // Writes no entry and hands back the pointer it was given.
    BookMoveEntry* GetMoves(const PositionSetup&, BookMoveEntry* entries) override { return entries; }
    std::wstring GetPath() const override { return L"none.bin"; }
    bool GetDescription(std::wstring&, std::wstring&) const override { return false; }
};

TEST(BookNotifier, SwitchesInOrderAndPassesOnOnlyTheCurrentSourcesReplies)
{
    CMessageQueue queue;
    std::vector<std::string> log;
    auto localOwned = std::make_unique<CScriptedBookSource>("local", &log);
    auto onlineOwned = std::make_unique<CScriptedBookSource>("online", &log);
    // Taken before the moves below, which leave both unique pointers empty.
    CScriptedBookSource& local = *localOwned;
    CScriptedBookSource& online = *onlineOwned;
    CBookNotifier notifier(std::move(localOwned), std::move(onlineOwned), queue);
    CLoggingListener listener(log);
    listener.m_notifier = &notifier;
    // Declared after the notifier and the listener, so it is destroyed before them.
    const CSubscription subscription = notifier.Subscribe(listener);
    EXPECT_EQ(notifier.GetCurrentSource(), nullptr);
    EXPECT_FALSE(notifier.IsOnlineCurrent());

    notifier.MakeCurrent(false);
    EXPECT_EQ(log, (std::vector<std::string>{"changing to local", "local listener", "changed to local"}));
    log.clear();
    notifier.MakeCurrent(false);
    EXPECT_TRUE(log.empty()) << "already current";

    local.QueryAllMoves(CPosition().GetSetup(), nullptr);
    // Asked while the local source is current but answered after the switch: what counts is the
    // current source when the reply arrives.
    online.QueryAllMoves(CPosition().GetSetup(), nullptr);
    local.AnswerLast({CMoveNode(ChessMove(12, 14))});
    EXPECT_EQ(log, (std::vector<std::string>{"moves 0 1"}));
    log.clear();

    notifier.MakeCurrent(true);
    EXPECT_TRUE(notifier.IsOnlineCurrent());
    EXPECT_EQ(notifier.GetCurrentSource(), &online);
    // The old source loses its listener and is closed before the new one gets its own, and
    // "changed" comes last.
    EXPECT_EQ(log,
              (std::vector<std::string>{"changing to online", "local no listener", "local close", "online listener",
                                        "changed to online"}));
    log.clear();
    EXPECT_EQ(local.m_listener, nullptr);
    // This late reply would log "moves 0 1"; only the online source's empty one may appear.
    local.AnswerLast({CMoveNode(ChessMove(12, 14))});
    online.AnswerLast();
    EXPECT_EQ(log, (std::vector<std::string>{"moves 0 0"}));
}

TEST(BookNotifier, TheProgramsLocalSourceTakesTheBookAndAnswersNothingWithout)
{
    CMessageQueue queue;
    CBookNotifier notifier(COnlineSettings(), queue);
    auto& local = dynamic_cast<CLocalBookSource&>(notifier.GetLocalSource());
    EXPECT_TRUE(notifier.GetOnlineSource().HasStatistics());
    EXPECT_FALSE(local.HasStatistics());
    notifier.MakeCurrent(false);
    // An arbitrary value that shows whether the refused query writes to its output.
    int id = 7;
    EXPECT_EQ(local.QueryAllMoves(CPosition().GetSetup(), &id), -1) << "no book: no query, no reply";
    EXPECT_EQ(id, 7);
    const auto book = std::make_shared<CNoMovesBook>();
    notifier.SetLocalBook(book);
    EXPECT_EQ(local.GetBook(), book);
    EXPECT_NE(local.QueryAllMoves(CPosition().GetSetup(), &id), -1);
}

} // namespace

/*
 * Checks how a book source answers queries: the query returns a number at once, a worker asks the
 * book, and the reply waits in a message queue until the test pumps it to the listener. The test
 * books turn the move number of the queried position into a delay, which lets a test decide which
 * worker finishes first. The listener records replies by number and in order of arrival. Sources
 * are locals of the tests, so they end before the queue and the listener they refer to, which
 * belong to the fixture.
 */
#include "databases/books/LocalBookSource.h"

#include "core/chess/MoveNode.h"
#include "core/chess/SymbolAnnotation.h"
#include "databases/tests/BookTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

using namespace talvorn;
using namespace talvorn::booktest;

namespace {

using namespace std::chrono_literals;

// A book that answers slowly: each call waits the delay its position asks for
// (the move number, in milliseconds), so later queries may answer first.
class SlowBook : public COpeningBook {
public:
    // The counter is optional and must outlive the book, which adds to it on destruction.
    explicit SlowBook(std::atomic<int>* destroyed = nullptr) : m_destroyed(destroyed) { }
    ~SlowBook() override
    {
        // Atomic, because the last reference to a book may be dropped by a worker thread while the
        // test reads the counter.
        if (m_destroyed) ++*m_destroyed;
    }
    ChessMove ChooseMove(const PositionSetup& position) override
    {
        Wait(position);
        ++m_calls;
        // Move number 1 doubles as "no move here", so a delay of 1 ms always brings the null move.
        if (position.moveNumber == 1) return {};
        return ChessMove(SquareFromText("e2"), SquareFromText("e4"));
    }
    // Writes into the caller's array and returns the position after the last entry, as the caller
    // learns the count from that. There is no bound check: the array must have room for all of
    // m_entries.
    BookMoveEntry* GetMoves(const PositionSetup& position, BookMoveEntry* entries) override
    {
        Wait(position);
        ++m_calls;
        for (const BookMoveEntry& entry : m_entries)
            *entries++ = entry;
        return entries;
    }
    std::wstring GetPath() const override { return L"slow.bin"; }
    bool GetDescription(std::wstring&, std::wstring&) const override { return false; }

    // Fill this before the first query: workers read it without a lock.
    std::vector<BookMoveEntry> m_entries;
    std::atomic<int> m_calls{0};

private:
    static void Wait(const PositionSetup& position) { std::this_thread::sleep_for(1ms * position.moveNumber); }
    std::atomic<int>* m_destroyed;
};

// A book with a statistics source: one move, fixed statistics.
class StatisticsBook : public SlowBook, public CBookStatisticsSource {
public:
    // The book is its own statistics source, so the pointer is valid as long as the book is.
    CBookStatisticsSource* GetStatisticsSource() override { return this; }
    bool GetStatistics(const PositionSetup& position, CBookStatistics& statistics, std::vector<CMoveNode>& moves,
                       std::vector<CBookStatistics>& moveStatistics) override
    {
        // Answers without calling Wait, so the move number brings no delay here.
        statistics.SetResults(1, 2, 3);
        moves.emplace_back(ChessMove(SquareFromText("d2"), SquareFromText("d4")));
        CPosition(position).TestMove(moves.back(), true);
        moveStatistics.emplace_back().SetResults(0, 1, 1);
        return true;
    }
};

// allMoves tells which of the two callbacks filled the reply; the fields that belong to the other
// one stay empty.
struct Reply {
    bool allMoves = false;
    ChessMove move;
    std::vector<CMoveNode> moves;
    std::vector<CBookStatistics> moveStatistics;
    CBookStatistics positionStatistics;
};

class RecordingListener : public IBookSourceListener {
public:
    void OnBookMoves(CBookSource&, int requestId, const std::vector<CMoveNode>& moves,
                     const std::vector<CBookStatistics>& moveStatistics,
                     const CBookStatistics& positionStatistics) override
    {
        // The order list keeps repeated numbers, while the map would overwrite the earlier reply,
        // so a reply delivered twice shows up here.
        order.push_back(requestId);
        replies[requestId] = Reply{true, {}, moves, moveStatistics, positionStatistics};
    }
    void OnBookBestMove(CBookSource&, int requestId, ChessMove move) override
    {
        order.push_back(requestId);
        replies[requestId] = Reply{false, move, {}, {}, {}};
    }
    std::vector<int> order;
    std::map<int, Reply> replies;
};

PositionSetup StartWithDelay(int milliseconds)
{
    PositionSetup setup = CPosition().GetSetup();
    setup.moveNumber = milliseconds;
    return setup;
}

class LocalBookSourceTest : public ::testing::Test {
protected:
    // Pumps the queue until `count` replies arrived or the time is up.
    void PumpReplies(size_t count)
    {
        // When the time is up the loop simply ends, so a test has to check for itself that its
        // replies arrived. Pumping in slices of 20 ms lets the deadline be looked at again between
        // them.
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (listener.order.size() < count && std::chrono::steady_clock::now() < end)
            queue.WaitAndPump(20ms);
    }

    CMessageQueue queue;
    RecordingListener listener;
};

TEST_F(LocalBookSourceTest, NoBookGivesMinusOneAndNoReply)
{
    CLocalBookSource source(queue);
    source.SetListener(&listener);
    int requestId = 77;
    EXPECT_EQ(source.QueryBestMove(StartWithDelay(0), &requestId), -1);
    EXPECT_EQ(source.QueryAllMoves(StartWithDelay(0), &requestId), -1);
    // The caller's variable keeps its 77: a query that is refused does not write a number.
    EXPECT_EQ(requestId, 77);
    EXPECT_FALSE(source.HasStatistics());
    queue.WaitAndPump(50ms);
    EXPECT_TRUE(listener.order.empty());

    // The numbers were not used up.
    source.SetBook(std::make_shared<SlowBook>());
    // Number 0 is still free, although two queries were refused before.
    EXPECT_EQ(source.QueryBestMove(StartWithDelay(0), nullptr), 0);
    PumpReplies(1);
}

TEST_F(LocalBookSourceTest, BackToBackQueriesAnswerInAnyOrderUnderTheirNumbers)
{
    CLocalBookSource source(queue);
    source.SetListener(&listener);
    source.SetBook(std::make_shared<SlowBook>());
    int first = -1, second = -1;
    // The first query waits long enough for the second to answer first.
    EXPECT_EQ(source.QueryBestMove(StartWithDelay(300), &first), first);
    EXPECT_EQ(source.QueryBestMove(StartWithDelay(1), &second), second);
    EXPECT_EQ(second, first + 1);
    PumpReplies(2);
    ASSERT_EQ(listener.order.size(), 2u);
    EXPECT_EQ(listener.order[0], second);
    EXPECT_EQ(listener.order[1], first);
    // Delay 1 is move number 1, where the book has no move: the null move.
    EXPECT_TRUE(listener.replies[second].move.IsNull());
    EXPECT_EQ(MoveText(listener.replies[first].move), "e2e4");
}

TEST_F(LocalBookSourceTest, MovesWithoutStatisticsGetSymbolsFromTheirClasses)
{
    // Expects class 0 to give symbol 1, class 1 symbol 5, class 2 symbol 6 and class 3 symbol 2,
    // while class 7 gives none, which the loop below reads as 0.
    auto book = std::make_shared<SlowBook>();
    const std::pair<const char*, int> listed[] = {{"e2e4", 0}, {"d2d4", 1}, {"c2c4", 2},
                                                  {"g1f3", 3}, {"b1c3", 7}, {"e2e5", 0}};
    for (const auto& [text, moveClass] : listed)
        book->m_entries.push_back(BookMoveEntry{static_cast<uint8_t>(SquareFromText(text)),
                                                static_cast<uint8_t>(SquareFromText(text + 2)), 0, 0, moveClass});
    CLocalBookSource source(queue);
    source.SetListener(&listener);
    source.SetBook(book);
    EXPECT_FALSE(source.HasStatistics());
    const int id = source.QueryAllMoves(StartWithDelay(0), nullptr);
    PumpReplies(1);
    ASSERT_EQ(listener.replies.count(id), 1u);
    const Reply& reply = listener.replies[id];
    // The illegal e2e5 is left out; the others keep the book's order.
    ASSERT_EQ(reply.moves.size(), 5u);
    ASSERT_EQ(reply.moveStatistics.size(), 5u);
    // Lines up with the first five listed moves. The illegal move has to stay last in the list, or
    // the indexes would no longer agree.
    const int symbols[] = {1, 5, 6, 2, 0};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(MoveText(reply.moves[i].GetMove()), listed[i].first);
        EXPECT_EQ(reply.moves[i].m_piece, i == 3 || i == 4 ? kKnight : kPawn) << i;
        const auto codes = reply.moves[i].m_annotations.GetSymbols();
        EXPECT_EQ(codes ? (*codes)[SymbolSlotMove] : 0, symbols[i]) << i;
        // Without a statistics source each move still gets its entry in moveStatistics, with zero
        // games.
        EXPECT_EQ(reply.moveStatistics[i].m_scoredGames, 0);
    }
    EXPECT_EQ(reply.positionStatistics.m_scoredGames, 0);
}

TEST_F(LocalBookSourceTest, MovesWithStatisticsComeFromTheStatisticsSource)
{
    CLocalBookSource source(queue);
    source.SetListener(&listener);
    source.SetBook(std::make_shared<StatisticsBook>());
    EXPECT_TRUE(source.HasStatistics());
    const int id = source.QueryAllMoves(StartWithDelay(0), nullptr);
    PumpReplies(1);
    const Reply& reply = listener.replies[id];
    ASSERT_EQ(reply.moves.size(), 1u);
    EXPECT_EQ(MoveText(reply.moves[0].GetMove()), "d2d4");
    // The scored games are the sum of the three results: 0 + 1 + 1 for the move and 1 + 2 + 3 for
    // the position.
    EXPECT_EQ(reply.moveStatistics.at(0).m_scoredGames, 2);
    EXPECT_EQ(reply.positionStatistics.m_scoredGames, 6);
}

TEST_F(LocalBookSourceTest, RepliesAfterTheListenerWasResetOrTheSourceWentAreFreed)
{
    auto book = std::make_shared<SlowBook>();
    book->m_entries.push_back(BookMoveEntry{12, 28, 0, 0, 0});
    {
        CLocalBookSource source(queue);
        source.SetListener(&listener);
        source.SetBook(book);
        source.QueryAllMoves(StartWithDelay(0), nullptr);
        source.QueryBestMove(StartWithDelay(5), nullptr);
        // Both replies must be in the queue before the listener is reset, otherwise the count of 2
        // below would depend on timing.
        while (source.GetRunningQueries() > 0)
            std::this_thread::sleep_for(1ms);
        source.SetListener(nullptr);
        // The messages are taken out and counted although nobody listens any more.
        EXPECT_EQ(queue.PumpPending(), 2u);

        // Posted, not delivered: the source's end frees them.
        source.QueryAllMoves(StartWithDelay(0), nullptr);
    }
    EXPECT_EQ(queue.PendingCount(), 0u);
    queue.PumpPending();
    EXPECT_TRUE(listener.order.empty());
}

// Queries run on the book that was set when they were made. The delays of 20 to 27 ms keep the
// workers busy while SetBook replaces it, and the workers' own references must keep it alive until
// they are done.
TEST_F(LocalBookSourceTest, ConcurrentQueriesKeepTheReleasedBookAlive)
{
    std::atomic<int> destroyed{0};
    CLocalBookSource source(queue);
    source.SetListener(&listener);
    auto book = std::make_shared<StatisticsBook>();
    source.SetBook(std::make_shared<SlowBook>(&destroyed));
    constexpr int kQueries = 8;
    for (int i = 0; i < kQueries; ++i) {
        if (i % 2 == 0)
            source.QueryBestMove(StartWithDelay(20 + i), nullptr);
        else
            source.QueryAllMoves(StartWithDelay(20 + i), nullptr);
    }
    // Replaced and released while every worker still runs on it.
    source.SetBook(book);
    EXPECT_EQ(destroyed.load(), 0);
    // The ninth query goes to the new book, hence kQueries + 1 replies.
    source.QueryAllMoves(StartWithDelay(0), nullptr);
    PumpReplies(kQueries + 1);
    EXPECT_EQ(listener.order.size(), static_cast<size_t>(kQueries + 1));
    // A reply can arrive before its worker has let go of the book, so the destruction is checked
    // after no query is running.
    while (source.GetRunningQueries() > 0)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(LocalBookSourcePacking, MovesSurviveThePackedForm)
{
    // Covers the null move, the highest and lowest squares with a coloured promotion piece, and a
    // plain move.
    for (const ChessMove move : {ChessMove(), ChessMove(63, 0, kQueen | kBlack), ChessMove(12, 28, 0)})
        EXPECT_EQ(CLocalBookSource::UnpackMove(CLocalBookSource::PackMove(move)), move);
}

} // namespace

/*
 * Runs COnlineBookSource against the scripted server and checks what its listener is told. Queries
 * leave from the test thread, the server's thread answers them with BookReply, and the test pumps
 * m_queue until the listener has recorded enough answers. The server's counts of queries and
 * connections show whether an answer came from the cache or over the network. A check right after
 * a call, without pumping, proves that the answer came inside that call. The last test needs no
 * server and feeds payloads straight to the reader.
 */
#include "core/binary/PieceIndexBoard.h"
#include "core/chess/MoveNode.h"
#include "core/tests/GameTestHelpers.h"
#include "databases/online/OnlineBookSource.h"
#include "databases/online/OnlineGameDatabase.h"
#include "databases/online/tests/FakeGameServer.h"
#include "databases/online/tests/OnlineTestHelpers.h"

#include <gtest/gtest.h>

#include <map>

using namespace talvorn;
using namespace talvorn::testing;

namespace {

using namespace std::chrono_literals;

// The position a query's payload names: its length word, side to move, 64
// board bytes.
CPosition QueriedPosition(const CServerPacket& query)
{
    PositionSetup setup;
    setup.sideToMove = query.m_payload.at(4);
    // Four bytes of length word, one for the side and 64 for the board make 69, the end of the
    // copied range.
    std::copy(query.m_payload.begin() + 5, query.m_payload.begin() + 69, setup.board);
    return CPosition(setup);
}

// The server's answer: the first three legal moves of the position with 10,
// 20 and 30 White wins, a rook move through its own pawn (not legal, 99 wins)
// after the first, and a fourth legal move's byte without a move record, so
// the shorter count holds.
CServerPacket BookReply(const CServerPacket& query)
{
    // Name byte i of the position record belongs to move record i, so both lists have to be kept
    // in step. The finished reply has the games 10, 99, 20 and 30, and five name bytes for these
    // four records.
    CPosition position = QueriedPosition(query);
    std::vector<ChessMove> legal;
    position.GetLegalMoves(legal);
    CPieceIndexBoard codec;
    // Comes before the encoding, as EncodeMove is given only the move and takes the position from
    // the codec.
    codec.SetPosition(position, kScanDownward);
    CBookStatistics positionRecord;
    positionRecord.SetResults(1, 2, 3);
    std::vector<CBookStatistics> moves;
    for (int i = 0; i < 3; ++i) {
        positionRecord.m_nameBytes.push_back(codec.EncodeMove(legal[i]));
        CBookStatistics move;
        move.SetResults(0, 0, 10 * (i + 1));
        move.m_ratedWhiteGames = i; // names the move's place in the reply
        moves.push_back(move);
    }
    const int rook = position.GetSideToMove() == 0 ? 0 : 7; // a1 or a8 (file * 8 + rank)
    ChessMove blocked;
    blocked.from = static_cast<int8_t>(rook);
    // From a1 (0) to a3 (2) for White, from a8 (7) to a6 (5) for Black. This is blocked only while
    // the a-pawn stands on its first square, as it does in the positions these tests ask for.
    blocked.to = static_cast<int8_t>(position.GetSideToMove() == 0 ? 2 : 5);
    const uint8_t blockedByte = codec.EncodeMove(blocked);
    // The ASSERT macros need a function without a return value, so the failure is added by hand
    // and the reply is still built.
    if (blockedByte == kMoveByteEscape) ADD_FAILURE() << "the blocked rook move needs a plain byte";
    // Put at index 1 here and in the move list below; different places would give the 99 games to
    // a legal move.
    positionRecord.m_nameBytes.insert(positionRecord.m_nameBytes.begin() + 1, blockedByte);
    CBookStatistics blockedRecord;
    blockedRecord.SetResults(0, 0, 99);
    moves.insert(moves.begin() + 1, blockedRecord);
    positionRecord.m_nameBytes.push_back(codec.EncodeMove(legal[3])); // a fifth byte without a record

    CServerPacket reply(kMessagePositionResult, query.m_requestValue);
    std::vector<uint8_t> payload;
    CPayloadWriter count;
    // The count includes the position record: four moves and one make 5.
    count.Word(static_cast<uint32_t>(moves.size() + 1));
    payload = count.m_bytes;
    WriteRemoteBookStatistics(payload, positionRecord);
    for (const CBookStatistics& move : moves)
        WriteRemoteBookStatistics(payload, move);
    reply.m_payload = payload;
    return reply;
}

// One OnBookMoves call as it arrived; games[i] belongs to moves[i].
struct Answer {
    int id;
    std::vector<std::string> moves;
    std::vector<int> games;
};

class CRecordingBookListener : public IBookSourceListener {
public:
    void OnBookMoves(CBookSource&, int requestId, const std::vector<CMoveNode>& moves,
                     const std::vector<CBookStatistics>& statistics, const CBookStatistics& position) override
    {
        Answer answer{requestId, {}, {}};
        for (const CMoveNode& move : moves) {
            std::wstring text;
            FormatCoordinateMove(text, move.GetMove());
            // Narrowed character by character, which holds because coordinate moves are plain
            // ASCII.
            answer.moves.emplace_back(text.begin(), text.end());
        }
        for (const CBookStatistics& record : statistics)
            answer.games.push_back(record.m_scoredGames);
        // Overwritten by each answer, so it tells only about the latest one.
        m_positionGames = position.m_scoredGames;
        m_answers.push_back(answer);
    }
    void OnBookBestMove(CBookSource&, int requestId, ChessMove move) override
    {
        m_bestMoves.push_back({requestId, move});
    }

    std::vector<Answer> m_answers;
    std::vector<std::pair<int, ChessMove>> m_bestMoves;
    int m_positionGames = 0;
};

class OnlineBook : public ::testing::Test {
protected:
    // Answers every query; connections listed in `silent` answer none.
    void StartServer(std::vector<int> silent = {})
    {
        // The list is captured by value, since the script runs on the server's thread after
        // StartServer has returned.
        m_server = std::make_unique<CFakeGameServer>([silent](CFakeConnection& connection, int index) {
            if (!connection.AcceptLogin()) return;
            const bool answers = std::find(silent.begin(), silent.end(), index) == silent.end();
            // A silent connection keeps reading, so its queries are still recorded. The loop ends
            // at the logout, at a close or after 2 seconds without a packet.
            while (auto packet = connection.ReadPacket(2s)) {
                if (packet->m_type == kMessageLogout) return;
                if (packet->m_type == kMessagePositionQuery && answers) connection.Send(BookReply(*packet));
            }
        });
    }

    // Needs a started server, whose settings carry the port picked at run time. A second call
    // replaces the source of the first.
    COnlineBookSource& Source(std::chrono::milliseconds replyTimeout = 5s)
    {
        COnlineSettings settings = m_server->ClientSettings();
        settings.m_replyTimeout = replyTimeout;
        m_source = std::make_unique<COnlineBookSource>(settings, m_queue);
        m_source->SetListener(&m_listener);
        return *m_source;
    }

    bool WaitForAnswers(size_t count)
    {
        // Waits for at least this many answers; tests that must rule out extra ones compare the
        // exact size afterwards.
        return PumpUntil(m_queue, [&] { return m_listener.m_answers.size() >= count; });
    }

    // Sees only that the connection is gone, so it also returns true when a time-out or a failure
    // ended it.
    bool WaitForLogout()
    {
        return PumpUntil(m_queue, [&] { return !m_source->IsConnected(); });
    }

    // Members are destroyed from the last to the first: the source goes before the server, and
    // both before the listener and the queue that the source was given.
    CMessageQueue m_queue;
    CRecordingBookListener m_listener;
    std::unique_ptr<CFakeGameServer> m_server;
    std::unique_ptr<COnlineBookSource> m_source;
};

// Follows one source through a network answer, a cached one, a new connection and a best-move
// query. The ids run on from 0 to 3 across all of them, whichever way the answer came.
TEST_F(OnlineBook, AnswersSortedByGamesWithoutIllegalMovesThenLogsOutAndServesTheCache)
{
    StartServer();
    COnlineBookSource& source = Source();
    const PositionSetup start = CPosition().GetSetup();
    int id = -1;
    EXPECT_EQ(source.QueryAllMoves(start, &id), 0);
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(m_listener.m_answers.empty()) << "answered after the session start";
    ASSERT_TRUE(WaitForAnswers(1));
    const Answer first = m_listener.m_answers[0];
    EXPECT_EQ(first.id, 0);
    // The reply carried 10, 20 and 30 in this order, so the reversed list shows the sorting by
    // games.
    EXPECT_EQ(first.games, (std::vector<int>{30, 20, 10})) << "the illegal move and its 99 games are gone";
    ASSERT_EQ(first.moves.size(), 3u);
    // The sum of the results 1, 2 and 3 that BookReply gives the position record.
    EXPECT_EQ(m_listener.m_positionGames, 6);
    EXPECT_TRUE(source.HasStatistics());

    EXPECT_TRUE(WaitForLogout()) << "no query pending";
    EXPECT_EQ(m_server->CountReceived(kMessagePositionQuery), 1);

    // From the cache without a connection: at once, with a new id.
    EXPECT_EQ(source.QueryAllMoves(start, &id), 1);
    // Nothing was pumped since the query, so a cached answer has to arrive inside the call.
    ASSERT_EQ(m_listener.m_answers.size(), 2u);
    EXPECT_EQ(m_listener.m_answers[1].id, 1);
    EXPECT_EQ(m_listener.m_answers[1].moves, first.moves);
    EXPECT_FALSE(source.IsConnected());

    // Another position connects again.
    CGame game;
    Play(game, {"e2e4"});
    EXPECT_EQ(source.QueryAllMoves(game.GetCurrentPosition().GetSetup(), &id), 2);
    ASSERT_TRUE(WaitForAnswers(3));
    EXPECT_EQ(m_listener.m_answers[2].id, 2);
    EXPECT_EQ(m_listener.m_answers[2].games, (std::vector<int>{30, 20, 10}));
    EXPECT_TRUE(WaitForLogout());
    // Three move queries but two connections: the one in the middle was served from the cache.
    EXPECT_EQ(m_server->GetConnectionCount(), 2);

    // The start position is in the cache, yet the best-move query yields a null move, also inside
    // the call.
    EXPECT_EQ(source.QueryBestMove(start, &id), 3);
    ASSERT_EQ(m_listener.m_bestMoves.size(), 1u);
    EXPECT_EQ(m_listener.m_bestMoves[0].first, 3);
    EXPECT_TRUE(m_listener.m_bestMoves[0].second.IsNull());
}

// Expects a slot to hold four positions and the fifth to push out the one stored first.
TEST_F(OnlineBook, AFifthPositionOnTheSameSlotOverwritesTheSlotsEntry)
{
    // Positions one and two plies from the start, grouped by cache slot.
    std::map<uint32_t, std::vector<CPosition>> bySlot;
    CPosition start;
    std::vector<ChessMove> first;
    start.GetLegalMoves(first);
    for (const ChessMove& a : first) {
        CPosition one = start;
        CMoveUndo undo;
        one.MakeMove(a, undo);
        std::vector<ChessMove> second;
        one.GetLegalMoves(second);
        for (const ChessMove& b : second) {
            CPosition two = one;
            // Moves are made on copies, so nothing is taken back and the undo record may be
            // overwritten.
            two.MakeMove(b, undo);
            bySlot[two.GetHashKey() % 16].push_back(two);
        }
    }
    // 20 first moves with 20 replies each give 400 positions, about 25 for each of the 16 slots.
    // The check below stops the test if this slot has fewer than the five it needs.
    const std::vector<CPosition>& colliding = bySlot[3];
    ASSERT_GE(colliding.size(), 5u);

    StartServer();
    COnlineBookSource& source = Source();
    int id = -1;
    for (size_t i = 0; i < 5; ++i) {
        source.QueryAllMoves(colliding[i].GetSetup(), &id);
        // Waiting after each query fixes the order in which the entries are stored, on which the
        // expectations below depend.
        ASSERT_TRUE(WaitForAnswers(i + 1));
    }
    EXPECT_EQ(m_server->CountReceived(kMessagePositionQuery), 5);
    const size_t answered = m_listener.m_answers.size();
    // The positions still cached are asked for first, because fetching position 0 again stores it
    // anew and could push out one of them.
    source.QueryAllMoves(colliding[4].GetSetup(), &id);
    source.QueryAllMoves(colliding[1].GetSetup(), &id);
    EXPECT_EQ(m_listener.m_answers.size(), answered + 2) << "both still cached";
    source.QueryAllMoves(colliding[0].GetSetup(), &id);
    // The size is unchanged since this query went to the server; its answer comes with the pumping
    // in the next line and makes it the sixth query received.
    EXPECT_EQ(m_listener.m_answers.size(), answered + 2) << "the fifth took its slot";
    ASSERT_TRUE(WaitForAnswers(answered + 3));
    EXPECT_EQ(m_server->CountReceived(kMessagePositionQuery), 6);
}

// Connection 0 reads but never answers, so the reply time-out of 300 ms ends it. The source must
// then give the waiting query an empty answer and stay usable.
TEST_F(OnlineBook, AQueryWithoutReplyIsAnsweredWithoutMovesAndTheNextQueryReconnects)
{
    StartServer({0});
    COnlineBookSource& source = Source(300ms);
    int id = -1;
    source.QueryAllMoves(CPosition().GetSetup(), &id);
    ASSERT_TRUE(WaitForLogout());
    EXPECT_EQ(source.GetPendingCount(), 0u);
    ASSERT_EQ(m_listener.m_answers.size(), 1u) << "the silent server's query is answered once";
    EXPECT_EQ(m_listener.m_answers[0].id, 0);
    EXPECT_TRUE(m_listener.m_answers[0].moves.empty());
    EXPECT_EQ(m_listener.m_positionGames, 0);

    // The same position again: the moves and the second connection show that the empty answer was
    // not kept in the cache.
    source.QueryAllMoves(CPosition().GetSetup(), &id);
    ASSERT_TRUE(WaitForAnswers(2));
    EXPECT_EQ(m_listener.m_answers[1].id, 1);
    EXPECT_FALSE(m_listener.m_answers[1].moves.empty());
    EXPECT_EQ(m_server->GetConnectionCount(), 2);
}

// Goes through three ways a query can fail: no host to connect to, a refused connection and a
// Close while replies are awaited. Each case pumps the queue once more at its end, so that a
// second answer still waiting there would be noticed.
TEST_F(OnlineBook, QueriesNeverSentOrLeftByCloseAreEachAnsweredOnceWithoutMoves)
{
    RegisterOnlineDatabaseStrings();
    // No host: nothing can be sent; the answer comes inside the call, after
    // the request id was written.
    {
        COnlineSettings settings;
        settings.m_host.clear();
        settings.m_url.clear();
        COnlineBookSource source(settings, m_queue);
        source.SetListener(&m_listener);
        int id = -1;
        EXPECT_EQ(source.QueryAllMoves(CPosition().GetSetup(), &id), 0);
        // The queue has not been pumped yet, so the answer can only have come from inside the
        // call.
        ASSERT_EQ(m_listener.m_answers.size(), 1u);
        EXPECT_EQ(m_listener.m_answers[0].id, 0);
        EXPECT_EQ(id, 0);
        EXPECT_TRUE(m_listener.m_answers[0].moves.empty());
        EXPECT_EQ(source.GetPendingCount(), 0u);
        EXPECT_EQ(source.GetLastFailureText(), L"The database server is not reachable");
        m_queue.PumpPending();
        EXPECT_EQ(m_listener.m_answers.size(), 1u);
    }
    // Refused: the server is gone before the query.
    m_listener.m_answers.clear();
    StartServer();
    // Copied while the server exists, as the port is known only to it. Destroying the server
    // closes the listener, and connecting to that port then fails.
    COnlineSettings refused = m_server->ClientSettings();
    m_server->Stop();
    m_server.reset();
    {
        COnlineBookSource source(refused, m_queue);
        source.SetListener(&m_listener);
        int id = -1;
        source.QueryAllMoves(CPosition().GetSetup(), &id);
        ASSERT_TRUE(WaitForAnswers(1));
        EXPECT_TRUE(m_listener.m_answers[0].moves.empty());
        EXPECT_EQ(source.GetLastFailureText(), L"The database server is not reachable");
        m_queue.PumpPending();
        EXPECT_EQ(m_listener.m_answers.size(), 1u);
    }
    // Close with two queries waiting for a silent server.
    m_listener.m_answers.clear();
    // A new server counts its connections from 0 again, so the silent index applies to the next
    // one.
    StartServer({0});
    // Keeps the default reply time-out of 5 seconds, so that it is Close and not the time-out that
    // ends the two queries.
    COnlineBookSource& source = Source();
    int id = -1;
    source.QueryAllMoves(CPosition().GetSetup(), &id);
    CGame game;
    Play(game, {"d2d4"});
    source.QueryAllMoves(game.GetCurrentPosition().GetSetup(), &id);
    EXPECT_TRUE(m_listener.m_answers.empty());
    source.Close();
    // Checked without pumping: Close itself answers the waiting queries, in the order they were
    // asked.
    ASSERT_EQ(m_listener.m_answers.size(), 2u);
    EXPECT_EQ(m_listener.m_answers[0].id, 0);
    EXPECT_EQ(m_listener.m_answers[1].id, 1);
    EXPECT_TRUE(m_listener.m_answers[0].moves.empty() && m_listener.m_answers[1].moves.empty());
    EXPECT_TRUE(WaitForLogout());
    m_queue.PumpPending();
    EXPECT_EQ(m_listener.m_answers.size(), 2u) << "no second answer after the close";
}

TEST_F(OnlineBook, AReplyBeyondTheRecordBoundEndsTheConnectionWithAClearError)
{
    // The first connection answers with a million empty records (as many as
    // a frame holds), later ones soundly.
    m_server = std::make_unique<CFakeGameServer>([](CFakeConnection& connection, int index) {
        if (!connection.AcceptLogin()) return;
        while (auto packet = connection.ReadPacket(2s)) {
            if (packet->m_type == kMessageLogout) return;
            if (packet->m_type != kMessagePositionQuery) continue;
            if (index > 0) {
                connection.Send(BookReply(*packet));
                continue;
            }
            CServerPacket reply(kMessagePositionResult, packet->m_requestValue);
            reply.m_payload = CPayloadWriter().Word(1'000'000).m_bytes;
            // Each record is a zero length word, an empty block. With count, header and payload
            // length the body has 4,000,032 bytes, below the frame limit of 4,194,304, so it is
            // the record bound that refuses the reply and not the frame bound.
            reply.m_payload.resize(4 + 4 * 1'000'000, 0);
            connection.Send(reply);
        }
    });
    COnlineBookSource& source = Source();
    int id = -1;
    source.QueryAllMoves(CPosition().GetSetup(), &id);
    ASSERT_TRUE(PumpUntil(m_queue, [&] { return !source.IsConnected(); }));
    ASSERT_EQ(m_listener.m_answers.size(), 1u) << "answered once, without moves";
    EXPECT_TRUE(m_listener.m_answers[0].moves.empty());
    EXPECT_EQ(source.GetPendingCount(), 0u) << "asking again would bring the same reply";
    EXPECT_EQ(source.GetLastFailureText(),
              L"A message to or from the database server is larger than the protocol "
              L"allows: a book reply of more than 256 records");

    // The refused reply left nothing in the cache, so the same position connects again, as index
    // 1, and gets a sound answer.
    source.QueryAllMoves(CPosition().GetSetup(), &id);
    ASSERT_TRUE(WaitForAnswers(2));
    EXPECT_EQ(m_listener.m_answers[1].id, 1);
    EXPECT_EQ(source.GetLastFailureText(), L"");
}

// Writes records with WriteRemoteBookStatistics and reads them back, then tries payloads whose
// count and size disagree or pass the bound. The same reply object is used throughout, so the
// reader also has to clear what an earlier call left.
TEST(OnlineBookReply, RecordsRoundTripAndCountsBeyondThePayloadAreRefused)
{
    CBookStatistics record;
    record.m_recordWord = 0xABCD;
    record.m_year = 2024;
    record.m_month = 7;
    record.m_day = 31;
    record.SetResults(4, 5, 6);
    record.m_otherResults = 2;
    record.m_ratedWhiteGames = 3;
    record.m_whiteRatingSum = 7500;
    record.m_ratedBlackGames = 2;
    // Needs more than 32 bits, so a sum cut to one word on the way would show.
    record.m_blackRatingSum = int64_t{1} << 40;
    record.m_nameBytes = {0, 1, 200, 255};
    // Two records: the position's and that of one move.
    std::vector<uint8_t> payload = CPayloadWriter().Word(2).m_bytes;
    WriteRemoteBookStatistics(payload, record);
    WriteRemoteBookStatistics(payload, CBookStatistics());

    CBookStatisticsReply reply;
    ASSERT_EQ(ReadBookStatisticsReply(payload, 9, reply), PayloadStatus::Sound);
    EXPECT_EQ(reply.m_requestId, 9);
    const CBookStatistics& read = reply.m_position;
    EXPECT_EQ(read.m_recordWord, 0xABCDu);
    EXPECT_EQ(read.m_year, 2024);
    EXPECT_EQ(read.m_month, 7);
    EXPECT_EQ(read.m_day, 31);
    EXPECT_EQ(read.m_scoredGames, 15);
    // The 15 scored games (4 + 5 + 6) and the 2 with other results.
    EXPECT_EQ(read.m_allGames, 17);
    EXPECT_EQ(read.m_blackRatingSum, int64_t{1} << 40);
    EXPECT_EQ(read.m_nameBytes, record.m_nameBytes);
    EXPECT_EQ(reply.m_moves.size(), 1u);

    // A count of 0 is sound although not even the position record follows. The move read before
    // must be gone from the reply.
    EXPECT_EQ(ReadBookStatisticsReply(CPayloadWriter().Word(0).m_bytes, 1, reply), PayloadStatus::Sound);
    EXPECT_TRUE(reply.m_moves.empty());
    std::vector<uint8_t> truncated(payload.begin(), payload.end() - 1);
    EXPECT_EQ(ReadBookStatisticsReply(truncated, 1, reply), PayloadStatus::Damaged)
        << "the last block reaches beyond the data";
    // 1000 is also above the record bound, yet the expected status is Damaged: a count that the
    // data cannot hold is reported before the bound is considered.
    EXPECT_EQ(ReadBookStatisticsReply(CPayloadWriter().Word(1000).Word(0).m_bytes, 1, reply), PayloadStatus::Damaged);
    // The position record and one per name byte it can hold, and no more.
    for (uint32_t count : {kMaxBookReplyRecords, kMaxBookReplyRecords + 1}) {
        CPayloadWriter many;
        many.Word(count);
        for (uint32_t i = 0; i < count; ++i)
            many.Block({});
        const PayloadStatus status = ReadBookStatisticsReply(many.m_bytes, 1, reply);
        // Here the data holds all the blocks announced, so only the bound decides: 256 records
        // give 255 moves, while 257 are refused and leave no moves in the reply.
        EXPECT_EQ(status, count <= kMaxBookReplyRecords ? PayloadStatus::Sound : PayloadStatus::BeyondBound);
        EXPECT_EQ(reply.m_moves.size(), count <= kMaxBookReplyRecords ? count - 1 : 0u);
    }
    // A short record reads its missing fields as 0 and never the next record.
    const std::vector<uint8_t> shortRecord = CPayloadWriter().Word(2).Block({1, 0, 0, 0}).Block({}).m_bytes;
    // The first block has just four bytes, the record word 1, and the second is empty and stands
    // for the single move.
    ASSERT_EQ(ReadBookStatisticsReply(shortRecord, 1, reply), PayloadStatus::Sound);
    EXPECT_EQ(reply.m_position.m_recordWord, 1u);
    EXPECT_EQ(reply.m_position.m_scoredGames, 0);
}

} // namespace

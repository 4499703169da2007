/*
 * Checks the client's side of the protocol from the bottom up: tables, packets, frames and then
 * whole sessions. A packet is scrambled with a key into a frame body, and the body goes out behind
 * a length word scrambled with a separate framing key; receiving undoes this in reverse order. The
 * first tests do that in memory, without a socket. The session tests connect to a scripted server
 * and pump the message queue on the test thread until a condition holds, so results that the
 * server's script writes are read only after the server has stopped.
 */
#include "databases/online/FrameAssembler.h"
#include "databases/online/GameServerSession.h"
#include "databases/online/ProtocolTables.h"
#include "databases/online/ServerPacket.h"
#include "databases/online/tests/FakeGameServer.h"
#include "databases/online/tests/OnlineTestHelpers.h"
#include "platform/ScreenMetrics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <numeric>

using namespace talvorn;
using namespace talvorn::testing;

namespace {

using namespace std::chrono_literals;

// If the inverse leads back to b for each of the 256 values, no two values share a substitute,
// which makes every table a permutation.
TEST(OnlineProtocol, TablesArePermutationsWithTheirInverses)
{
    const CProtocolTables& tables = ProtocolTables();
    for (int t = 0; t < CProtocolTables::kSubstitutionCount; ++t)
        for (int b = 0; b < 256; ++b)
            ASSERT_EQ(tables.m_inverse[t][tables.m_substitution[t][b]], b);
    // The values are part of the protocol: a changed generator breaks every
    // server, so a sum over the tables is pinned.
    uint64_t sum = tables.m_seedConstant;
    // Each step multiplies the sum so far by 31, so the order of the entries counts as well as
    // their values. The unsigned sum wraps at 2^64, which is well defined.
    for (const auto& table : tables.m_substitution)
        for (int b = 0; b < 256; ++b)
            sum = sum * 31 + table[b];
    // The factor 7 tells the two tables apart: exchanging their values at one index changes the
    // sum unless the values are equal.
    for (int b = 0; b < 256; ++b)
        sum = sum * 31 + tables.m_checkTable[b] + 7 * tables.m_nameBytes[b];
    EXPECT_EQ(sum, 9089667726465442475u) << "pinned value of the tables";
}

// Serialises and parses with the same key, for payloads from none to 200 bytes and for keys that
// include zero and all bits set.
TEST(OnlineProtocol, PacketsRoundTripThroughScramblingAndTheCheckByte)
{
    struct Case {
        size_t payload;
        uint32_t key;
    } cases[] = {{0, 0}, {0, 0xFFFFFFFFu}, {1, 17}, {3, 0x12345678u}, {27, 0x5EC2E7u}, {31, 99}, {200, 0xDEADBEEFu}};
    for (const Case& c : cases) {
        CServerPacket packet(kMessageSearchResult, 0xA1B2C3D4u);
        packet.m_sessionId = 4711;
        packet.m_word2 = -3;
        packet.m_payload.resize(c.payload);
        // Counts up from 1, so that a lost, doubled or swapped payload byte shows. The longest
        // case ends at 200 and still fits a byte.
        std::iota(packet.m_payload.begin(), packet.m_payload.end(), uint8_t{1});
        const std::vector<uint8_t> bytes = packet.Serialise(c.key);
        // The header is 24 bytes. A payload adds a length word of 4 bytes before it, so 1 byte
        // gives 29 in all, while an empty payload leaves out that word too.
        EXPECT_EQ(bytes.size(), c.payload == 0 ? 24u : 28u + c.payload);
        EXPECT_NE(bytes[4], kPacketMarker) << "the header is scrambled";

        const auto parsed = CServerPacket::Parse(bytes, c.key);
        ASSERT_TRUE(parsed) << c.payload;
        EXPECT_EQ(parsed->m_sequence, packet.m_sequence);
        EXPECT_EQ(parsed->m_type, packet.m_type);
        EXPECT_EQ(parsed->m_word2, -3);
        EXPECT_EQ(parsed->m_sessionId, 4711u);
        // The test never sets this field; 1 is what the constructor gives it.
        EXPECT_EQ(parsed->m_word4, 1u);
        EXPECT_EQ(parsed->m_requestValue, 0xA1B2C3D4u);
        EXPECT_EQ(parsed->m_payload, packet.m_payload);
        // One changed bit in the key is enough for the packet to be refused, for example 273 in
        // place of 17.
        EXPECT_FALSE(CServerPacket::Parse(bytes, c.key ^ 0x100)) << "another key";
    }
    // Each packet takes its own sequence number when it is constructed, which is why the round
    // trip compares with the packet and not with a constant.
    EXPECT_NE(CServerPacket().m_sequence, CServerPacket().m_sequence);
}

TEST(OnlineProtocol, DamagedPacketsAreRefused)
{
    CServerPacket packet(kMessageGameData);
    packet.m_payload = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<uint8_t> sound = packet.Serialise(5);
    // All five positions lie in the 24-byte header, and a single flipped bit in any of them must
    // make Parse refuse the packet.
    for (size_t at : {0, 4, 5, 6, 12}) {
        std::vector<uint8_t> damaged = sound;
        damaged[at] ^= 0x40;
        EXPECT_FALSE(CServerPacket::Parse(damaged, 5)) << "byte " << at;
    }
    // The sound packet is 24 + 4 + 8 = 36 bytes. The three cuts leave one byte too few for the
    // header, seven of the eight payload bytes, and two of the four bytes of the length word.
    EXPECT_FALSE(CServerPacket::Parse(std::vector<uint8_t>(sound.begin(), sound.begin() + 23), 5));
    EXPECT_FALSE(CServerPacket::Parse(std::vector<uint8_t>(sound.begin(), sound.end() - 1), 5))
        << "payload length beyond the data";
    EXPECT_FALSE(CServerPacket::Parse(std::vector<uint8_t>(sound.begin(), sound.begin() + 26), 5))
        << "a partial payload-length word";
}

// Builds a frame by hand: the scrambled length, low byte first, and then the body. The length
// counts the body alone, so a body of 3 bytes makes a frame of 7.
std::vector<uint8_t> FrameOf(const std::vector<uint8_t>& body, const FramingKey& key)
{
    const uint32_t word = ScrambleLengthWord(static_cast<uint32_t>(body.size()), key);
    std::vector<uint8_t> frame = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

// The three frames take 5 + 3004 + 7 = 3016 bytes. Small pieces cut through the length words, a
// piece of 1000 ends one frame and begins the next, and the whole stream at once must deliver
// three frames from a single call.
TEST(OnlineProtocol, FramesAreAssembledFromPiecesOfAnySize)
{
    const FramingKey key = COnlineSettings().m_framingKey;
    std::vector<uint8_t> stream;
    std::vector<std::vector<uint8_t>> bodies = {{1}, std::vector<uint8_t>(3000, 7), {9, 8, 7}};
    for (const auto& body : bodies) {
        EXPECT_EQ(UnscrambleLengthWord(ScrambleLengthWord(uint32_t(body.size()), key), key), body.size());
        const auto frame = FrameOf(body, key);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    for (size_t piece : {size_t{1}, size_t{2}, size_t{5}, size_t{1000}, stream.size()}) {
        CFrameAssembler assembler(key);
        std::vector<std::vector<uint8_t>> received;
        for (size_t at = 0; at < stream.size(); at += piece)
            assembler.Feed(stream.data() + at, std::min(piece, stream.size() - at),
                           [&](std::vector<uint8_t> frame) { received.push_back(std::move(frame)); });
        EXPECT_EQ(received, bodies) << "pieces of " << piece;
    }
}

// A bad length must fail as soon as its four bytes are in, before any of the body is awaited. The
// largest allowed length is the counterpart and must be accepted.
TEST(OnlineProtocol, LengthWordsOfZeroOrAboveTheLimitFail)
{
    const FramingKey key = COnlineSettings().m_framingKey;
    for (uint32_t length : {0u, kMaxFrameBodyLength + 1, 0xFFFFFFFFu}) {
        CFrameAssembler assembler(key);
        const uint32_t word = ScrambleLengthWord(length, key);
        const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
        EXPECT_EQ(assembler.Feed(bytes, 4, [](std::vector<uint8_t>) {}), CFrameAssembler::Result::Failed) << length;
        // Starts at 1, so that the zero afterwards is known to come from WriteArea: a failed
        // assembler asks for no further bytes.
        size_t wanted = 1;
        assembler.WriteArea(wanted);
        EXPECT_EQ(wanted, 0u);
    }
    CFrameAssembler assembler(key);
    const uint32_t word = ScrambleLengthWord(kMaxFrameBodyLength, key);
    const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    assembler.Feed(bytes, 4, [](std::vector<uint8_t>) {});
    EXPECT_EQ(assembler.GetState(), CFrameAssembler::State::Body);
}

// Holds the queue and the listener that a session works with. They are members, so they outlive
// the sessions that the tests create as local variables.
class OnlineSession : public ::testing::Test {
protected:
    // The size is fixed because the login record carries it and the login test looks for these two
    // numbers.
    void SetUp() override
    {
        CScreenInfo screen;
        screen.m_width = 480;
        screen.m_height = 640;
        SetScreenInfoForTests(screen);
    }
    void TearDown() override { SetScreenInfoForTests(std::nullopt); }

    std::unique_ptr<CGameServerSession> Connect(COnlineSettings settings)
    {
        auto session = std::make_unique<CGameServerSession>(m_queue, settings);
        // The listener is attached before connecting, since a failed Connect reports the close
        // before it returns and that report would otherwise be missed.
        session->SetSessionListener(&m_listener);
        EXPECT_TRUE(session->Connect(settings.m_host, settings.m_port));
        return session;
    }

    CMessageQueue m_queue;
    CRecordingSessionListener m_listener;
};

// Takes one session through its whole life: login, start with the key the server hands out, a ping
// answered with the session number, logout and the single report of the close.
TEST_F(OnlineSession, LogsInAsGuestSwitchesKeysAndAnswersPingsWithTheSessionId)
{
    // Written by the server's script, so the test looks at it only after Stop.
    std::optional<CServerPacket> pingReply;
    CFakeGameServer server([&](CFakeConnection& connection, int) {
        if (!connection.AcceptLogin(4711, 0x5EC2E7)) return;
        connection.Send(CServerPacket(kMessagePing), 1); // one byte at a time
        pingReply = connection.ReadPacket();
        connection.ReadPacket(2s); // until the client closes
    });
    auto session = Connect(server.ClientSettings());
    ASSERT_TRUE(PumpUntil(m_queue, [&] { return server.CountReceived(kMessagePingReply) == 1; }));
    EXPECT_EQ(m_listener.m_startedKeys, std::vector<uint32_t>{0x5EC2E7u});
    EXPECT_EQ(session->GetSessionId(), 4711u);
    session->Logout();
    EXPECT_TRUE(PumpUntil(m_queue, [&] { return m_listener.m_disconnects == 1; }));
    server.Stop();

    ASSERT_TRUE(pingReply);
    EXPECT_EQ(pingReply->m_sessionId, 4711u);
    EXPECT_TRUE(pingReply->m_payload.empty());
    // The login record: "Guest" with its zero, the client version, the screen.
    const std::vector<uint8_t> name = {6, 0, 0, 0, 'G', 'u', 'e', 's', 't', 0};
    // The first recorded packet is the login. Its name field is a length of 6, which counts the
    // zero, and six bytes of text; the next field therefore starts at offset 10.
    const std::vector<uint8_t> login = server.ReceivedPackets().at(0).m_payload;
    // This has to hold before the fixed offsets below, the highest of which is 80, may be read.
    ASSERT_GT(login.size(), 130u);
    EXPECT_TRUE(std::equal(name.begin(), name.end(), login.begin()));
    // Low byte first: 1100 is 0x044C, sent as 0x4C and 0x04.
    EXPECT_EQ(login[10] | login[11] << 8, 1100);
    EXPECT_EQ(login[20] | login[21] << 8, 3);
    uint32_t width, height;
    // Copied rather than read through a pointer, because offset 42 is not a multiple of 4.
    std::memcpy(&width, &login[42], 4);
    std::memcpy(&height, &login[46], 4);
    EXPECT_EQ(width, 480u);
    EXPECT_EQ(height, 640u);
    // The GUID starts at offset 74. The high four bits of its seventh byte hold the version, and
    // version 4 stands for a randomly made one.
    EXPECT_EQ(login[74 + 6] >> 4, 4) << "a random GUID";
}

// A logout must not overtake or discard what was queued before it, while anything sent after it
// must not go out.
TEST_F(OnlineSession, ClosingSendsTheQueuedFramesFirstThenDropsLaterOnes)
{
    std::vector<int16_t> types;
    std::atomic<bool> reading{false};
    // The script first stays idle for up to five seconds, or until the test sets the flag, and
    // only then drains the connection and notes each type.
    CFakeGameServer server([&](CFakeConnection& connection, int) {
        if (!connection.AcceptLogin()) return;
        // Reads nothing until the client's queue has filled and it has closed.
        for (int i = 0; i < 500 && !reading; ++i)
            std::this_thread::sleep_for(10ms);
        while (auto packet = connection.ReadPacket(3s))
            types.push_back(packet->m_type);
    });
    auto session = Connect(server.ClientSettings());
    ASSERT_TRUE(PumpUntil(m_queue, [&] { return session->IsStarted(); }));
    int sent = 0;
    // Two frames' worth held back, so that the socket cannot take them all
    // while the logout is queued.
    while (session->GetQueuedBytes() < (2u << 20) && sent < 64) {
        // Each packet carries 1 MiB, so the loop goes on until at least 2 MiB are waiting, and
        // gives up after 64 packets.
        CServerPacket bulk(9999);
        bulk.m_payload.assign(1 << 20, 0x55);
        session->SendPacket(bulk);
        ++sent;
    }
    ASSERT_GT(session->GetQueuedBytes(), 0u) << "the socket buffer never filled";
    session->Logout();
    // Sampled right after the logout, because the socket may have taken the rest by then; only if
    // bytes are still waiting must the close not have been reported yet.
    const bool stillSending = session->GetQueuedBytes() > 0;
    CServerPacket late(9998);
    session->SendPacket(late);
    if (stillSending) {
        EXPECT_EQ(m_listener.m_disconnects, 0) << "still sending";
    }
    // Only now does the server start to read, which lets the queue empty and the close complete.
    reading = true;
    ASSERT_TRUE(PumpUntil(m_queue, [&] { return m_listener.m_disconnects == 1; }));
    server.Stop();
    // The bulk packets and one logout. The login is not in the list because AcceptLogin took it,
    // and the late packet must be missing.
    ASSERT_EQ(types.size(), static_cast<size_t>(sent + 1));
    EXPECT_EQ(types.back(), kMessageLogout);
}

// Each behaviour answers the login with something other than a proper start, and each must end in
// one report of the close with the matching failure, without the session ever counting as started.
TEST_F(OnlineSession, HostileOrSilentServersEndInACleanDisconnect)
{
    enum Behaviour { Garbage, ZeroLength, Oversize, BadCheckByte, ShortSessionStart, Silence, EarlyClose };
    for (Behaviour behaviour : {Garbage, ZeroLength, Oversize, BadCheckByte, ShortSessionStart, Silence, EarlyClose}) {
        SCOPED_TRACE(behaviour);
        CFakeGameServer server([&](CFakeConnection& connection, int) {
            if (!connection.ReadPacket()) return;
            const FramingKey key = COnlineSettings().m_framingKey;
            switch (behaviour) {
            // The frame around these bytes is in order, so the assembler passes them on and it is
            // the packet parser that has to refuse them.
            case Garbage: connection.SendRaw(connection.Frame(std::vector<uint8_t>(40, 0xA5))); break;
            case ZeroLength: connection.SendRaw(connection.Frame({})); break;
            case Oversize: {
                const uint32_t word = ScrambleLengthWord(kMaxFrameBodyLength + 1, key);
                connection.SendRaw({uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)});
                break;
            }
            // An otherwise proper start packet with one header bit flipped. It is serialised with
            // the login key, since no session key has been handed out yet.
            case BadCheckByte: {
                CServerPacket start(kMessageSessionStart);
                start.m_payload.assign(16, 1);
                std::vector<uint8_t> body = start.Serialise(COnlineSettings().m_loginKey);
                body[5] ^= 1;
                connection.SendRaw(connection.Frame(body));
                break;
            }
            // This packet parses, but its payload of 8 bytes is too short for a session start.
            case ShortSessionStart: {
                CServerPacket start(kMessageSessionStart);
                start.m_payload.assign(8, 1);
                connection.Send(start);
                break;
            }
            case Silence: break;
            case EarlyClose: connection.Close(); return;
            }
            connection.ReadPacket(3s); // until the client gives up
        });
        COnlineSettings settings = server.ClientSettings();
        // Only the silent server may meet the reply time-out: the others'
        // answers must arrive before it however busy the machine is.
        settings.m_replyTimeout = behaviour == Silence ? 300ms : 60s;
        // The listener is shared by all rounds, so its counts are reset before the next session
        // connects.
        m_listener = CRecordingSessionListener();
        auto session = Connect(settings);
        EXPECT_TRUE(PumpUntil(
            m_queue, [&] { return m_listener.m_disconnects == 1; }, 30s));
        EXPECT_TRUE(m_listener.m_startedKeys.empty());
        EXPECT_EQ(session->HasTimedOut(), behaviour == Silence);
        // Indexed by the enum value, so the order must match that of Behaviour. A server that
        // merely closes leaves no failure behind.
        const SessionFailure expected[] = {
            SessionFailure::Damaged, SessionFailure::Damaged,  SessionFailure::BeyondBound, SessionFailure::Damaged,
            SessionFailure::Damaged, SessionFailure::TimedOut, SessionFailure::None};
        EXPECT_EQ(session->GetFailure(), expected[behaviour]) << session->GetFailureText();
        // One more pump gives a second report the chance to arrive before the count is checked
        // again.
        m_queue.WaitAndPump(20ms);
        EXPECT_EQ(m_listener.m_disconnects, 1) << "the close is reported once";
    }
}

// Traffic alone must not keep a waiting session alive. Only the answer to the request counts, so a
// stream of pings or of other replies must not push back the time-out.
TEST_F(OnlineSession, PingsAndRepliesNobodyAwaitsLeaveTheReplyTimeOutRunning)
{
    enum Flood { Pings, UnawaitedReplies };
    for (Flood flood : {Pings, UnawaitedReplies}) {
        SCOPED_TRACE(flood);
        std::atomic<bool> done{false};
        CFakeGameServer server([&](CFakeConnection& connection, int) {
            if (!connection.AcceptLogin() || !connection.ReadPacketOfType(kMessagePositionQuery)) return;
            // The flood and the hold outlast any wait of the test by far, so
            // only the client's time-out can end the session in time.
            if (flood == Pings) connection.FloodPings(1 << 30, 60s);
            // The awaited type with another request value, and types not asked for.
            for (int i = 0; flood == UnawaitedReplies && i < 6000 && !done; ++i) {
                // The type is the awaited one, but the request value is 8 and the query below asks
                // with 7, so it does not count as the answer.
                connection.Send(CServerPacket(kMessagePositionResult, 8));
                connection.Send(CServerPacket(kMessageSearchResult));
                connection.Send(CServerPacket(kMessageGameData));
                std::this_thread::sleep_for(10ms);
            }
            connection.HoldWithoutReading(done, 60s);
        });
        COnlineSettings settings = server.ClientSettings();
        settings.m_replyTimeout = 300ms;
        m_listener = CRecordingSessionListener();
        auto session = Connect(settings);
        ASSERT_TRUE(PumpUntil(m_queue, [&] { return session->IsStarted(); }));
        CServerPacket query(kMessagePositionQuery, 7);
        session->SendPacket(query);
        EXPECT_TRUE(PumpUntil(
            m_queue, [&] { return m_listener.m_disconnects == 1; }, 30s))
            << "ended by the time-out, not by the server";
        // Ends the script's reply loop and its hold, so the server can finish before the next
        // round.
        done = true;
        EXPECT_TRUE(session->HasTimedOut());
        EXPECT_EQ(session->GetFailure(), SessionFailure::TimedOut);
    }
}

// After a logout the queued bytes are still sent, but not for ever: if the server takes nothing,
// the reply time-out closes the session and is reported as the failure, although the client itself
// asked to leave.
TEST_F(OnlineSession, TheLogoutWaitsAtMostTheReplyTimeOutForAServerThatDoesNotRead)
{
    std::atomic<bool> done{false};
    CFakeGameServer server([&](CFakeConnection& connection, int) {
        connection.ShrinkReceiveBuffer();
        if (connection.AcceptLogin()) connection.HoldWithoutReading(done, 60s);
    });
    COnlineSettings settings = server.ClientSettings();
    settings.m_replyTimeout = 300ms;
    auto session = Connect(settings);
    ASSERT_TRUE(PumpUntil(m_queue, [&] { return session->IsStarted(); }));
    // Stops at the first packet that leaves bytes in the queue; the logout then has to wait behind
    // them.
    for (int i = 0; i < 8 && session->GetQueuedBytes() == 0; ++i) {
        CServerPacket bulk(9999);
        bulk.m_payload.assign(1 << 20, 0x55);
        session->SendPacket(bulk);
    }
    ASSERT_GT(session->GetQueuedBytes(), 0u) << "the socket buffer never filled";
    session->Logout();
    EXPECT_TRUE(PumpUntil(
        m_queue, [&] { return m_listener.m_disconnects == 1; }, 30s))
        << "ended by the time-out, not by the server";
    done = true;
    EXPECT_EQ(session->GetFailure(), SessionFailure::TimedOut);
}

// The same sending loop reaches two different limits. Packets of 1 MiB pile up until the next no
// longer fits the queue, which is put down to the server not reading. A payload of the full frame
// length is too long by itself, because the header comes on top of it.
TEST_F(OnlineSession, FramesBeyondTheSendQueuesBoundEndTheConnection)
{
    struct Case {
        size_t payload;
        SessionFailure failure;
    } cases[] = {{1u << 20, SessionFailure::PeerNotReading}, {kMaxFrameBodyLength, SessionFailure::BeyondBound}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        std::atomic<bool> done{false};
        CFakeGameServer server([&](CFakeConnection& connection, int) {
            connection.ShrinkReceiveBuffer();
            if (connection.AcceptLogin()) connection.HoldWithoutReading(done, 60s);
        });
        m_listener = CRecordingSessionListener();
        auto session = Connect(server.ClientSettings());
        ASSERT_TRUE(PumpUntil(m_queue, [&] { return session->IsStarted(); }));
        size_t mostQueued = 0;
        for (int i = 0; i < 16 && !session->IsClosed(); ++i) {
            CServerPacket bulk(9999);
            bulk.m_payload.assign(c.payload, 0x55);
            session->SendPacket(bulk);
            // Sampled after each send, so a packet that would exceed the bound has to be refused
            // and not queued first and noticed later.
            mostQueued = std::max(mostQueued, session->GetQueuedBytes());
        }
        done = true;
        EXPECT_TRUE(session->IsClosed());
        // The queue is not pumped after the loop, so the report has to come from inside
        // SendPacket. A listener must expect to be called during its owner's own send.
        EXPECT_EQ(m_listener.m_disconnects, 1);
        EXPECT_LE(mostQueued, kMaxQueuedSendBytes);
        EXPECT_EQ(session->GetFailure(), c.failure) << session->GetFailureText();
    }
}

// A refused connection is reported to the listener as well as through the return value, and
// without any pumping of the queue.
TEST_F(OnlineSession, AFailedConnectReportsTheCloseBeforeItReturns)
{
    uint16_t port;
    {
        // The server is destroyed at the end of this block and leaves a port on which nothing
        // listens.
        CFakeGameServer closed(nullptr);
        port = closed.GetPort();
    }
    COnlineSettings settings;
    CGameServerSession session(m_queue, settings);
    session.SetSessionListener(&m_listener);
    EXPECT_FALSE(session.Connect(L"127.0.0.1", port));
    EXPECT_EQ(m_listener.m_disconnects, 1);
    EXPECT_TRUE(session.IsClosed());
}

} // namespace

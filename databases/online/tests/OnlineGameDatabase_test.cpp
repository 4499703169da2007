/*
 * Runs the online database against a scripted server in the same process and checks what each
 * search leaves behind: the list of numbers, the cached games or an exception. In a search test a
 * lambda plays the server's end of the connection, step by step in the order the client is
 * expected to speak, while the test thread blocks in Search. The byte helpers build the game
 * blocks that those scripts send, and the request value in the mask helper is looked for again in
 * the recorded packets. The last tests need no server: they feed payloads straight into the store
 * methods, open a database by its web address and read connection settings.
 */
#include "core/binary/GameHeaderForm.h"
#include "core/binary/GameMoveCoder.h"
#include "core/tests/GameTestHelpers.h"
#include "core/util/ExceptionEx.h"
#include "core/util/SettingsStore.h"
#include "core/util/StringTable.h"
#include "databases/FileFormats.h"
#include "databases/HeaderSearchMask.h"
#include "databases/online/OnlineGameDatabase.h"
#include "databases/online/tests/FakeGameServer.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

using namespace talvorn;
using namespace talvorn::testing;

namespace {

using namespace std::chrono_literals;

// Cached bytes of a game: header, move length, online move record.
std::vector<uint8_t> GameBytes(const std::wstring& white, std::initializer_list<const char*> moves)
{
    CGame game;
    Play(game, moves);
    CGameHeader header;
    header.m_white = white;
    CMemFile stream;
    WriteGameHeader(stream, header);
    const std::vector<uint8_t> record = EncodeMoveBytes(game.GetStartPosition(), game.GetMainLine());
    std::vector<uint8_t> bytes(stream.Bytes().begin(), stream.Bytes().end());
    CPayloadWriter writer;
    // Only the move record gets a length word here; nothing is put in front of the header bytes to
    // say where they end.
    writer.Bytes(bytes).Word(static_cast<uint32_t>(record.size())).Bytes(record);
    return writer.m_bytes;
}

// Puts the game number and the byte count in front of the cached bytes, so 20 bytes for game 5
// become the words 5 and 20 and then the bytes.
std::vector<uint8_t> GameBlock(int32_t number, const std::vector<uint8_t>& bytes)
{
    return CPayloadWriter().Word(static_cast<uint32_t>(number)).Word(uint32_t(bytes.size())).Bytes(bytes).m_bytes;
}

// The white name is what makes the mask restricted; without a criterion the search returns an
// empty list and does not connect. The 77 is a marker that the first test expects to see in the
// search packet.
CHeaderSearchMask WhiteMask(const std::wstring& white)
{
    CHeaderSearchMask mask;
    mask.m_white = white;
    mask.m_onlineRequestValue = 77;
    return mask;
}

// The registrations run once before the first test of the suite, not before each one, so a string
// that a test changes stays changed for the next test unless it is set again.
class OnlineGameDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterOnlineDatabaseStrings();
        RegisterOnlineDatabaseFactory(std::make_unique<COnlineDatabaseFactory>());
    }
};

// Follows the set of wanted numbers through the rounds. Of 150 announced, 1000 to 1099 are kept.
// Game 1000 comes with the result, so 99 are requested; 1001 comes next, so 98 are requested; then
// a round brings nothing and the search ends with two games in the list, not a hundred.
TEST_F(OnlineGameDatabase, SearchStoresAHundredAnnouncedGamesAndDownloadsTheMissingOnes)
{
    const auto first = GameBytes(L"Ader", {"e2e4", "e7e5", "g1f3"});
    const auto later = GameBytes(L"Brin", {"d2d4"});
    CFakeGameServer server([&](CFakeConnection& connection, int) {
        if (!connection.AcceptLogin()) return;
        if (!connection.ReadPacketOfType(kMessageGameSearch)) return;
        // 150 found: numbers 1000..1149, of which only the first 100 count.
        CPayloadWriter result;
        // A result payload is the count of numbers, a zero word, the numbers, the count of blocks
        // and then the blocks.
        result.Word(150).Word(0);
        for (uint32_t n = 1000; n < 1150; ++n)
            result.Word(n);
        // One block for each case: 1000 is kept, 5 was never announced, and 1120 was announced but
        // is the 121st number and so beyond the first hundred.
        result.Word(3).Block(GameBlock(1000, first)).Block(GameBlock(5, later)).Block(GameBlock(1120, later));
        CServerPacket reply(kMessageSearchResult);
        reply.m_payload = result.m_bytes;
        connection.Send(reply, 97); // split across many reads
        const auto request = connection.ReadPacketOfType(kMessageGameDownload);
        if (!request) return;
        // Send 1001 only; the next round brings nothing, which ends the search.
        CServerPacket data(kMessageGameData);
        // A download reply has no list of numbers: the count of blocks comes first and the blocks
        // follow.
        data.m_payload = CPayloadWriter().Word(1).Block(GameBlock(1001, later)).m_bytes;
        connection.Send(data);
        if (!connection.ReadPacketOfType(kMessageGameDownload)) return;
        data.m_payload = CPayloadWriter().Word(0).m_bytes;
        connection.Send(data);
        // Keeps the script alive until the client logs out. Returning earlier would close the
        // connection, and the search could then end for that reason and not because of the empty
        // round.
        connection.ReadPacketOfType(kMessageLogout);
    });
    COnlineGameDatabase database(L"http://127.0.0.1/games", server.ClientSettings());
    const auto list = database.Search(WhiteMask(L"A"));
    server.Stop();

    // This has to be an ASSERT, because the next two checks read entries 0 and 1.
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetAt(0), 1000);
    EXPECT_EQ(list->GetAt(1), 1001);
    CGame game;
    database.ReadGame(game, 1000);
    EXPECT_EQ(game.GetHeader().m_white, L"Ader");
    EXPECT_EQ(LineText(game.GetMainLine()), "e2e4 e7e5 g1f3");
    CGameHeader header;
    database.ReadHeader(header, 1001);
    EXPECT_EQ(header.m_white, L"Brin");
    // The header still holds "Brin" from the read before, so an empty name also shows that reading
    // an uncached number resets the object it is given.
    database.ReadHeader(header, 5);
    EXPECT_EQ(header.m_white, L"") << "the unannounced block was skipped";
    // The game object still holds the three moves of game 1000; the empty main line and the plain
    // start position show that they were cleared.
    database.ReadGame(game, 1002); // announced, never sent
    EXPECT_EQ(game.GetMainLine().GetSize(), 0);
    EXPECT_TRUE(game.GetStartPosition() == CPosition());

    const auto packets = server.ReceivedPackets();
    int rounds = 0;
    for (const CServerPacket& packet : packets) {
        if (packet.m_type == kMessageGameSearch) {
            EXPECT_EQ(packet.m_requestValue, 77u);
            CMemFile query;
            // The expected bytes come from a second, equal mask, so the packet must carry exactly
            // what WriteOnlineQuery writes and nothing around it.
            WhiteMask(L"A").WriteOnlineQuery(query);
            EXPECT_EQ(packet.m_payload, std::vector<uint8_t>(query.Bytes().begin(), query.Bytes().end()));
        }
        if (packet.m_type == kMessageGameDownload) {
            uint32_t count;
            // The first word of a download request is how many numbers it asks for: 100 - 1 = 99
            // in the first round and 100 - 2 = 98 in the second.
            std::memcpy(&count, packet.m_payload.data(), 4);
            EXPECT_EQ(count, rounds == 0 ? 99u : 98u) << "the 100 kept numbers less those sent";
            ++rounds;
        }
    }
    // Without this check the loop would also pass if no download request had been recorded.
    EXPECT_EQ(rounds, 2);
}

// Two kinds of mask must not reach the network: one with no criterion, and one that has a white
// name but is switched off.
TEST_F(OnlineGameDatabase, AnUnrestrictedMaskReturnsNothingWithoutConnecting)
{
    CFakeGameServer server(nullptr);
    COnlineGameDatabase database(L"http://127.0.0.1/", server.ClientSettings());
    CHeaderSearchMask open;
    EXPECT_EQ(database.Search(open)->GetCount(), 0);
    CHeaderSearchMask disabled = WhiteMask(L"A");
    disabled.m_enabled = false;
    EXPECT_EQ(database.Search(disabled)->GetCount(), 0);
    // A connection would be counted on the server's side and perhaps a moment late, so the pause
    // keeps the zero from being read too early.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(server.GetConnectionCount(), 0);
}

// Five different endings must reach the caller as the same exception with the same text, and well
// before the long waits in the script run out.
TEST_F(OnlineGameDatabase, SearchesThatEndBeforeTheResultThrow)
{
    enum Ending { Unreachable, ClosedEarly, Silent, DamagedResult, Cancelled };
    for (Ending ending : {Unreachable, ClosedEarly, Silent, DamagedResult, Cancelled}) {
        SCOPED_TRACE(ending);
        // Set by the server's script and polled by the cancelling thread, hence atomic.
        std::atomic<bool> searchSeen{false};
        CFakeGameServer server([&](CFakeConnection& connection, int) {
            if (!connection.AcceptLogin()) return;
            if (!connection.ReadPacketOfType(kMessageGameSearch)) return;
            searchSeen = true;
            if (ending == DamagedResult) {
                CServerPacket reply(kMessageSearchResult);
                reply.m_payload = CPayloadWriter().Word(50).Word(0).Word(1).m_bytes; // 50 numbers announced, 1 sent
                connection.Send(reply);
            }
            // The server's wait, and the time-out of a cancelled search,
            // outlast the test's bound by far: only the client's own
            // time-out or the cancel can end the search within it.
            if (ending != ClosedEarly) connection.ReadPacket(90s);
        });
        COnlineSettings settings = server.ClientSettings();
        settings.m_replyTimeout = ending == Cancelled ? 120s : 300ms;
        // A server is started only to obtain a port and is destroyed at the closing brace, so
        // nothing listens there when the search tries to connect.
        if (ending == Unreachable) {
            CFakeGameServer closed(nullptr);
            settings.m_port = closed.GetPort();
        }
        COnlineGameDatabase database(L"http://127.0.0.1/", settings);
        std::thread canceller;
        if (ending == Cancelled) {
            canceller = std::thread([&] {
                // Waits until the server has read the search packet, so that the cancel meets a
                // search that is already waiting for its result.
                while (!searchSeen)
                    std::this_thread::sleep_for(5ms);
                database.CancelSearch();
            });
        }
        const auto started = std::chrono::steady_clock::now();
        try {
            database.Search(WhiteMask(L"A"));
            // ADD_FAILURE records the failure and goes on, so the join below is still reached.
            // Leaving the loop body with the thread unjoined would terminate the program.
            ADD_FAILURE() << "no exception";
        } catch (const CDBSException& error) {
            EXPECT_EQ(error.GetMessageText(), L"The database server is not reachable");
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
        if (canceller.joinable()) canceller.join();
    }
}

TEST_F(OnlineGameDatabase, APingFloodThenAnEmptyResultEndsTheSearchWithinTheReplyTimeOut)
{
    // The server reads nothing after the login: the search (about 4 MB of
    // player names) and the ping replies fill the socket buffers, so the
    // client's queue still holds some at its logout.
    std::atomic<bool> done{false};
    CFakeGameServer server([&](CFakeConnection& connection, int) {
        connection.ShrinkReceiveBuffer();
        if (!connection.AcceptLogin()) return;
        connection.FloodPings(10000, 3s);
        // This result has no payload at all, not even a count of zero, and is expected to give an
        // empty list.
        connection.Send(CServerPacket(kMessageSearchResult));
        connection.HoldWithoutReading(done, 30s);
    });
    COnlineSettings settings = server.ClientSettings();
    settings.m_replyTimeout = 1s;
    COnlineGameDatabase database(L"http://127.0.0.1/", settings);
    CHeaderSearchMask mask = WhiteMask(std::wstring(4'100'000, L'x'));
    const auto started = std::chrono::steady_clock::now();
    try {
        EXPECT_EQ(database.Search(mask)->GetCount(), 0);
    } catch (const CDBSException& error) {
        // On a slow machine the flood may outlast the time-out before the
        // result: that ends the search too.
        EXPECT_EQ(error.GetMessageText(), L"The database server is not reachable");
    }
    const auto took = std::chrono::steady_clock::now() - started;
    // Releases the server's hold, so that ending the test need not wait out its 30 seconds.
    done = true;
    // Far below the server's hold, so a loaded machine does not fail it.
    EXPECT_LT(took, 20s) << "the logout waited for a server that does not read";
}

// A game one byte over the bound must end the whole search, whether it comes with the result or in
// a later download, and the error must name the bound.
TEST_F(OnlineGameDatabase, GamesBeyondTheBoundEndTheSearchWithAClearError)
{
    enum Where { InTheResult, InADownload };
    for (Where where : {InTheResult, InADownload}) {
        SCOPED_TRACE(where);
        CFakeGameServer server([&](CFakeConnection& connection, int) {
            if (!connection.AcceptLogin() || !connection.ReadPacketOfType(kMessageGameSearch)) return;
            const std::vector<uint8_t> block = GameBlock(7, std::vector<uint8_t>(kMaxOnlineGameBytes + 1, 0));
            CPayloadWriter result;
            result.Word(2).Word(0).Word(7).Word(8);
            // Either the oversized game 7 comes at once, or a sound game 8 comes first, so that
            // only 7 is left to download and the bound is met in the second packet.
            if (where == InTheResult)
                result.Word(1).Block(block);
            else
                result.Word(1).Block(GameBlock(8, GameBytes(L"Ader", {"e2e4"})));
            CServerPacket reply(kMessageSearchResult);
            reply.m_payload = result.m_bytes;
            connection.Send(reply);
            if (where == InADownload && connection.ReadPacketOfType(kMessageGameDownload)) {
                CServerPacket data(kMessageGameData);
                data.m_payload = CPayloadWriter().Word(1).Block(block).m_bytes;
                connection.Send(data);
            }
            connection.ReadPacket(3s);
        });
        COnlineGameDatabase database(L"http://127.0.0.1/", server.ClientSettings());
        try {
            database.Search(WhiteMask(L"A"));
            ADD_FAILURE() << "no exception";
        } catch (const CDBSException& error) {
            EXPECT_EQ(error.GetMessageText(),
                      L"A message to or from the database server is larger than the protocol "
                      L"allows: a game of more than 65536 bytes");
        }
        // In the download case game 8 had arrived in good order before 7 was refused, so its empty
        // name shows that games already taken in are dropped again.
        CGameHeader header;
        database.ReadHeader(header, 8);
        EXPECT_EQ(header.m_white, L"") << "nothing of the refused search stays";
    }

    // From here on no server is involved. Number 7 has to be announced first, since blocks with
    // unannounced numbers are skipped.
    COnlineGameDatabase database(L"http://127.0.0.1/", COnlineSettings());
    CServerPacket result(kMessageSearchResult);
    result.m_payload = CPayloadWriter().Word(1).Word(0).Word(7).Word(0).m_bytes;
    ASSERT_EQ(database.StoreSearchResult(result), PayloadStatus::Sound);
    // The two runs differ only in length: a block of exactly the bound is sound, and one more byte
    // is beyond it.
    for (uint32_t length : {kMaxOnlineGameBytes, kMaxOnlineGameBytes + 1}) {
        const auto payload = CPayloadWriter().Block(GameBlock(7, std::vector<uint8_t>(length, 0))).m_bytes;
        // The stream starts at the block itself; the count that precedes the blocks in a packet is
        // passed as the argument 1.
        CMemFile stream(payload.data(), payload.size());
        int newGames = 0;
        EXPECT_EQ(database.StoreGames(stream, 1, newGames),
                  length <= kMaxOnlineGameBytes ? PayloadStatus::Sound : PayloadStatus::BeyondBound);
    }
}

TEST_F(OnlineGameDatabase, OpensFromWebAddressesReadOnlyWithEmptyNameLists)
{
    CDatabaseOpenContext context;
    // Names under .invalid never resolve, so opening must succeed without reaching the host.
    auto database = OpenGameDatabase(L"https://games.example.invalid/db", context, false, true);
    ASSERT_TRUE(database);
    EXPECT_TRUE(database->IsReadOnly());
    EXPECT_TRUE(database->HasCapability(kCapabilityOnline));
    EXPECT_FALSE(database->HasCapability(kCapabilityLocalFile));
    EXPECT_EQ(database->GetGameCount(), 0);
    EXPECT_EQ(database->AppendGame(CGame()), -1);
    EXPECT_EQ(database->GetPath(), L"https://games.example.invalid/db");
    // The list starts with an entry to show that GetPlayerNames replaces the contents and does not
    // append to them.
    std::vector<std::wstring> names{L"x"};
    database->GetPlayerNames(names);
    EXPECT_TRUE(names.empty());
    // Site names come from this registered string, split at the semicolons: "Lon;Wei" gives two
    // entries.
    RegisterString(kStringOnlineSites, L"Lon;Wei");
    database->GetSiteNames(names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Lon", L"Wei"}));
    RegisterString(kStringOnlineSites, L"");
}

TEST(OnlineSettings, HostsComeFromTheSettingOrTheAddress)
{
    EXPECT_EQ(HostOfUrl(L"http://db.example.invalid/games"), L"db.example.invalid");
    // The user part before the @, the port after the colon and the path are all cut away.
    EXPECT_EQ(HostOfUrl(L"https://user:pw@db.example.invalid:8080/x"), L"db.example.invalid");
    EXPECT_EQ(HostOfUrl(L"no address"), L"");
    COnlineSettings settings;
    EXPECT_EQ(settings.HostFor(L"http://a.invalid/"), L"a.invalid");
    // A host in the settings wins over the one in the address, which is used only while the
    // setting is empty.
    settings.m_host = L"b.invalid";
    EXPECT_EQ(settings.HostFor(L"http://a.invalid/"), L"b.invalid");
    EXPECT_TRUE(COnlineSettings().m_host.empty()) << "no built-in server";
    EXPECT_EQ(COnlineSettings().m_port, 23);

    CSettingsStore store;
    store.SetInt(L"Online:Port", 2323);
    // The store takes signed numbers while the key is unsigned, so the bits are kept: -2 is read
    // back as 2^32 - 2, or 0xFFFFFFFE.
    store.SetInt(L"Online:LoginKey", -2);
    store.SetInt(L"Online:ReplyTimeout", 0);
    store.SetString(L"Online:Host", L"c.invalid");
    const COnlineSettings stored = COnlineSettings::FromStore(store);
    EXPECT_EQ(stored.m_port, 2323);
    EXPECT_EQ(stored.m_loginKey, 0xFFFFFFFEu);
    EXPECT_EQ(stored.m_replyTimeout, COnlineSettings().m_replyTimeout) << "0 keeps the default";
    EXPECT_EQ(stored.m_host, L"c.invalid");
    // No user name was put in the store, so this one is the default.
    EXPECT_EQ(stored.m_userName, L"Guest");
}

} // namespace

// Feeds arbitrary bytes to the online client's readers of server data: the
// receive state machine (in pieces whose size the first byte picks) with
// every assembled frame parsed as a packet, and the payload readers of the
// search result (9930), the game data (9931) and the book reply (9933),
// followed by reading the games the payloads stored and turning a book reply
// into the book moves of a position.

#include "core/util/BinaryStream.h"
#include "databases/online/BookStatisticsReply.h"
#include "core/chess/MoveNode.h"
#include "databases/online/FrameAssembler.h"
#include "databases/online/OnlineBookSource.h"
#include "databases/online/OnlineGameDatabase.h"
#include "databases/online/ServerPacket.h"
#include "platform/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const size_t piece = 1 + data[0] % 64;
    const std::vector<uint8_t> payload(data + 1, data + size);
    const COnlineSettings settings;

    CFrameAssembler assembler(settings.m_framingKey);
    for (size_t at = 0; at < payload.size(); at += piece) {
        const auto result =
            assembler.Feed(payload.data() + at, std::min(piece, payload.size() - at), [&](std::vector<uint8_t> frame) {
                if (frame.empty() || frame.size() > kMaxFrameBodyLength) __builtin_trap();
                CServerPacket::Parse(std::move(frame), settings.m_loginKey);
            });
        if (result == CFrameAssembler::Result::Failed) break;
    }
    CServerPacket::Parse(payload, settings.m_initialKey);

    COnlineGameDatabase database(L"http://127.0.0.1/", settings);
    CServerPacket result(kMessageSearchResult);
    result.m_payload = payload;
    database.StoreSearchResult(result);
    CMemFile games(payload.data(), payload.size());
    const uint32_t count = ReadRaw32(games);
    int newGames = 0;
    database.StoreGames(games, count, newGames);
    const std::vector<int32_t> missing = database.GetMissingGames();
    if (missing.size() > kMaxOnlineSearchGames) __builtin_trap();
    // Stored games are named by words of the payload.
    CMemFile numbers(payload.data(), payload.size());
    for (int i = 0; i < 12 && !IsAtEndOfFile(numbers); ++i) {
        CGame game;
        database.ReadGame(game, static_cast<int32_t>(ReadRaw32(numbers)));
    }

    CBookStatisticsReply reply;
    const PayloadStatus status = ReadBookStatisticsReply(payload, 1, reply);
    if (status == PayloadStatus::BeyondBound && !reply.m_moves.empty()) __builtin_trap();
    if (reply.m_moves.size() >= kMaxBookReplyRecords) __builtin_trap();
    if (status == PayloadStatus::Sound) {
        std::vector<CMoveNode> moves;
        std::vector<CBookStatistics> statistics;
        CPosition position;
        if (data[0] & 0x80) position.ReadFEN(L"r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R b KQkq - 0 7");
        BuildOnlineBookMoves(position, reply, moves, statistics);
        if (moves.size() != statistics.size()) __builtin_trap();
        for (const CMoveNode& move : moves)
            if (!position.IsLegalMove(move.GetMove())) __builtin_trap();
    }
    return 0;
}

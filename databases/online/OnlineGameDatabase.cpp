/*
 * Runs a header search on the server and serves the games found from memory. Search starts a
 * connection thread and waits for it, while the server's payloads go through StoreSearchResult and
 * StoreGames into m_cache; ReadHeader and ReadGame later decode from there. An announced number
 * enters the cache with empty bytes, which mark the game as missing until its block arrives.
 * m_cache has no lock and relies on the searching caller waiting while the thread fills it;
 * m_running has one, because a cancel may come from another thread.
 */
#include "databases/online/OnlineGameDatabase.h"

#include "core/binary/GameHeaderForm.h"
#include "core/binary/GameMoveCoder.h"
#include "core/util/BinaryStream.h"
#include "core/util/ExceptionEx.h"
#include "core/util/ResourceText.h"
#include "core/util/SettingsFile.h"
#include "core/util/StringTable.h"
#include "databases/HeaderSearchMask.h"
#include "databases/online/DBSConnectionThread.h"
#include "platform/MemFile.h"

#include <ctime>

namespace talvorn {

namespace {

// Reads a game's cached bytes: the header, then the move bytes (bounded by
// what the bytes hold).
void DecodeCachedGame(const std::vector<uint8_t>& bytes, CGameHeader& header, std::vector<uint8_t>* moves)
{
    CMemFile stream(bytes.data(), bytes.size());
    ReadGameHeader(stream, header);
    if (!moves) return;
    const uint32_t length = ReadRaw32(stream);
    // The stored length is bounded before anything is allocated: a length of 500 with 120 bytes
    // left gives 120.
    const uint64_t available = std::min<uint64_t>(length, GetBytesLeft(stream));
    moves->resize(available);
    // The second resize cuts the vector to the bytes really read.
    moves->resize(ReadExact(stream, moves->data(), moves->size()));
}

} // namespace

std::unique_ptr<CGameDatabase> COnlineDatabaseFactory::Open(const std::wstring& path, CDatabaseOpenContext&, bool, bool)
{
    // Opening only reads the settings; the server is first contacted by a search.
    return std::make_unique<COnlineGameDatabase>(path, COnlineSettings::FromStore(ProgramSettings()));
}

COnlineGameDatabase::COnlineGameDatabase(std::wstring url, COnlineSettings settings)
    : m_url(std::move(url)), m_settings(std::move(settings))
{ }

COnlineGameDatabase::~COnlineGameDatabase() = default;

const std::vector<uint8_t>* COnlineGameDatabase::FindCachedGame(int number) const
{
    const auto entry = m_cache.find(number);
    return entry == m_cache.end() ? nullptr : &entry->second;
}

void COnlineGameDatabase::ReadHeader(CGameHeader& header, int number)
{
    // Reset first, so a number that is not in the cache yields an empty header and not the
    // caller's old one.
    header = CGameHeader();
    if (const auto* bytes = FindCachedGame(number)) DecodeCachedGame(*bytes, header, nullptr);
}

void COnlineGameDatabase::ReadGame(CGame& game, int number)
{
    game.Assign(CGame());
    const auto* bytes = FindCachedGame(number);
    if (!bytes) return;
    CGameHeader header;
    std::vector<uint8_t> moves;
    DecodeCachedGame(*bytes, header, &moves);
    game.SetHeader(header);
    CGameMoveCoder::DecodeMoveBytes(game, moves.data(), moves.size());
}

void COnlineGameDatabase::GetPlayerNames(std::vector<std::wstring>& names)
{
    SplitStringResource(kStringOnlinePlayers, names);
}

void COnlineGameDatabase::GetEventNames(std::vector<std::wstring>& names)
{
    SplitStringResource(kStringOnlineEvents, names);
}

void COnlineGameDatabase::GetSiteNames(std::vector<std::wstring>& names)
{
    SplitStringResource(kStringOnlineSites, names);
}

// The current time, so the value moves on between calls instead of staying fixed.
int64_t COnlineGameDatabase::GetModificationTime() { return static_cast<int64_t>(std::time(nullptr)); }

std::unique_ptr<CGameIndexList> COnlineGameDatabase::Search(const CHeaderSearchMask& mask)
{
    m_cache.clear();
    // Without a criterion the server is not asked at all; a position search counts as one by
    // itself.
    if (!mask.m_enabled || (!mask.IsAnyCriterionSet() && !mask.m_positionSearch))
        return std::make_unique<CEmptyGameList>();

    auto thread = std::make_unique<CDBSConnectionThread>(*this, mask, m_settings, m_url);
    {
        // Published before the start, so that CancelSearch can reach the thread from its first
        // moment.
        std::lock_guard lock(m_runningMutex);
        m_running = thread.get();
    }
    thread->Start();
    thread->Wait();
    {
        // Withdrawn under the lock before the thread object is destroyed on return. CancelSearch
        // holds the same lock while it uses the pointer, so it cannot meet a deleted thread.
        std::lock_guard lock(m_runningMutex);
        m_running = nullptr;
    }
    const SessionFailure failure = thread->GetFailure();
    // These two are checked before success, so they end the search even if its result had already
    // arrived.
    if (failure == SessionFailure::BeyondBound || failure == SessionFailure::PeerNotReading) {
        m_cache.clear();
        throw CDBSException(thread->GetFailureText());
    }
    if (!thread->Succeeded()) throw CDBSException(kStringServerNotReachable);

    // The map yields the numbers in ascending order. Announced games whose bytes never came are
    // left out, since there is nothing to decode for them.
    auto result = std::make_unique<CGameNumberArray>();
    for (const auto& [number, bytes] : m_cache)
        if (!bytes.empty()) result->Add(number);
    return result;
}

void COnlineGameDatabase::CancelSearch()
{
    std::lock_guard lock(m_runningMutex);
    if (m_running) m_running->Cancel();
}

PayloadStatus COnlineGameDatabase::StoreSearchResult(const CServerPacket& packet)
{
    if (packet.m_payload.empty()) return PayloadStatus::Sound;
    CMemFile stream(packet.m_payload.data(), packet.m_payload.size());
    const uint32_t found = ReadRaw32(stream);
    ReadRaw32(stream); // not used
    // Each number takes 4 bytes: with 40 bytes left, a count of 10 passes and 11 is refused before
    // the loop.
    if (found > GetBytesLeft(stream) / 4) return PayloadStatus::Damaged;
    const uint32_t kept = std::min(found, kMaxOnlineSearchGames);
    for (uint32_t i = 0; i < kept; ++i)
        m_cache[static_cast<int32_t>(ReadRaw32(stream))].clear();
    // Steps over the numbers beyond the limit to reach the games that follow: 130 found means 100
    // kept and 120 bytes skipped.
    stream.Seek(4 * static_cast<int64_t>(found - kept), SeekFrom::Current);
    const uint32_t included = ReadRaw32(stream);
    int newGames = 0;
    return StoreGames(stream, included, newGames);
}

PayloadStatus COnlineGameDatabase::StoreGames(CFile& stream, uint32_t count, int& newGames)
{
    newGames = 0;
    // Every block holds at least its length word.
    if (count > GetBytesLeft(stream) / 4) return PayloadStatus::Damaged;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t blockLength = ReadRaw32(stream);
        if (blockLength > GetBytesLeft(stream)) return PayloadStatus::Damaged;
        // The block length counts what follows its own word, so the end is taken before the game
        // number is read.
        const uint64_t blockEnd = stream.GetPosition() + blockLength;
        const auto number = static_cast<int32_t>(ReadRaw32(stream));
        const auto entry = m_cache.find(number);
        // 8 bytes are the game number and the length word. Shorter blocks, and games that were not
        // announced or not kept, are skipped by the seek below.
        if (entry != m_cache.end() && blockLength >= 8) {
            const uint32_t length = ReadRaw32(stream);
            // In a block of 20 bytes at most 12 remain for the game. Both limits are tested before
            // the buffer is allocated.
            if (length > blockEnd - stream.GetPosition()) return PayloadStatus::Damaged;
            if (length > kMaxOnlineGameBytes) return PayloadStatus::BeyondBound;
            std::vector<uint8_t> bytes(length);
            ReadExact(stream, bytes.data(), length);
            // Counts a game only when it goes from missing to present; one sent again replaces its
            // bytes without counting.
            if (entry->second.empty() && !bytes.empty()) ++newGames;
            entry->second = std::move(bytes);
        }
        // Goes to the block's end however much was read, so extra bytes in a block do not shift
        // the next one.
        stream.Seek(static_cast<int64_t>(blockEnd), SeekFrom::Begin);
    }
    return PayloadStatus::Sound;
}

std::vector<int32_t> COnlineGameDatabase::GetMissingGames() const
{
    std::vector<int32_t> missing;
    // A game that was sent with length 0 still counts as missing.
    for (const auto& [number, bytes] : m_cache)
        if (bytes.empty()) missing.push_back(number);
    return missing;
}

void RegisterOnlineDatabaseStrings()
{
    RegisterString(kStringServerNotReachable, L"The database server is not reachable");
}

} // namespace talvorn

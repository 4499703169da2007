#pragma once
// The online game database: a read-only database on the online server,
// opened from its web address. It holds no games of its own: a search sends
// the header search mask to the server on a connection thread, which
// downloads the games found into the database's cache; reading a game or
// header then decodes the cached bytes. The cache lives until the next
// search.
//
// Cached game bytes: the binary game header, a 32-bit length M, then M move
// bytes of the main line in the online record form.

#include "databases/FormatFactory.h"
#include "databases/GameDatabase.h"
#include "databases/online/OnlineSettings.h"
#include "databases/online/SessionFailure.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace talvorn {

class CDBSConnectionThread;
class CFile;
class CServerPacket;

// The message of an unreachable online database.
inline constexpr unsigned kStringServerNotReachable = 372;
// Name lists offered for the online database's filter fields.
inline constexpr unsigned kStringOnlinePlayers = 361;
inline constexpr unsigned kStringOnlineEvents = 375;
inline constexpr unsigned kStringOnlineSites = 376;

// At most this many game numbers of a search result are kept.
inline constexpr uint32_t kMaxOnlineSearchGames = 100;

class COnlineGameDatabase : public CGameDatabase {
public:
    COnlineGameDatabase(std::wstring url, COnlineSettings settings);
    ~COnlineGameDatabase() override;

    int GetGameCount() override { return 0; }
    void ReadHeader(CGameHeader& header, int number) override;
    void ReadGame(CGame& game, int number) override;
    int AppendGame(const CGame&) override { return -1; }
    void ReplaceGame(const CGame&, int) override { }
    void ReplaceHeader(const CGameHeader&, int) override { }
    void DeleteGame(int) override { }
    void GetPlayerNames(std::vector<std::wstring>& names) override;
    void GetEventNames(std::vector<std::wstring>& names) override;
    void GetSiteNames(std::vector<std::wstring>& names) override;
    // Blocks until the server's answer and the downloads are done. Throws
    // CDBSException when the search ends before its result arrived: the
    // server cannot be reached, refuses, closes early, sends damaged data,
    // does not answer within the reply time-out, or the search is cancelled
    // ("The database server is not reachable"); and, whenever it happens,
    // when a reply goes beyond the protocol's bounds or the server does not
    // read (the message names it; the games read so far are dropped).
    std::unique_ptr<CGameIndexList> Search(const CHeaderSearchMask& mask) override;
    bool IsReadOnly() override { return true; }
    int64_t GetModificationTime() override;
    bool HasCapability(int kind) override { return kind == kCapabilityOnline; }
    std::wstring GetPath() override { return m_url; }

    // Ends a running search from any thread.
    void CancelSearch();

    // Handlers of the server's payloads (run on the connection thread while
    // the searching caller waits). Damaged when a count or length reaches
    // beyond its data, BeyondBound when a game's bytes exceed
    // kMaxOnlineGameBytes; what was read before stays.
    PayloadStatus StoreSearchResult(const CServerPacket& packet);
    // Reads `count` game blocks; newGames counts the games that got bytes.
    PayloadStatus StoreGames(CFile& stream, uint32_t count, int& newGames);
    // The announced numbers still without bytes, ascending.
    std::vector<int32_t> GetMissingGames() const;

private:
    const std::vector<uint8_t>* FindCachedGame(int number) const;

    std::wstring m_url;
    COnlineSettings m_settings;
    std::map<int32_t, std::vector<uint8_t>> m_cache;
    std::mutex m_runningMutex;
    CDBSConnectionThread* m_running = nullptr;
};

// Opens web addresses as online databases with the program's online settings;
// the format registration (RegisterFileFormats) registers it.
class COnlineDatabaseFactory : public CDatabaseFormatFactory {
public:
    std::unique_ptr<CGameDatabase> Open(const std::wstring& path, CDatabaseOpenContext& context, bool create,
                                        bool readOnly) override;
    bool CanCreate() override { return false; }
};

// Registers the database's message text.
void RegisterOnlineDatabaseStrings();

} // namespace talvorn

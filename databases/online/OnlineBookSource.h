#pragma once
// The online book: a book source that asks the online server for the book
// moves of a position and their statistics (position query 9903, reply
// 9933). It lives on the user-interface thread; its session's socket events,
// the replies and every listener call run there.
//
// Replies are kept in a 16-entry cache keyed by position (slot: the hash key
// modulo 16, probing at most 4 entries), so moving back and forth in a game
// does not ask again; the cache is consulted whether or not a connection is
// open. The source logs out whenever no query is pending and connects again
// for the next one. Every query is answered once: a query that gets no reply
// within the reply time-out, whose reply goes beyond kMaxBookReplyRecords,
// that could not be sent (no host, connection refused), was cut off with its
// connection or left open by Close is answered without moves (and without
// statistics); GetLastFailureText tells why the last connection ended.

#include "databases/books/BookSource.h"
#include "databases/online/BookStatisticsReply.h"
#include "databases/online/GameServerSession.h"
#include "platform/ConnectionManager.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace talvorn {

class CMoveNode;

class COnlineBookSource : public CBookSource, public IGameServerSessionListener, public IBookReplyListener {
public:
    static constexpr int kCacheSize = 16;
    static constexpr int kCacheProbes = 4;

    explicit COnlineBookSource(COnlineSettings settings, CMessageQueue& queue = CMessageQueue::Main());
    ~COnlineBookSource() override;

    void SetListener(IBookSourceListener* listener) override { m_listener = listener; }
    int QueryAllMoves(const PositionSetup& position, int* requestId) override;
    // The online book never proposes a move to play: answers at once with the
    // null move.
    int QueryBestMove(const PositionSetup& position, int* requestId) override;
    // Logs out and answers the pending queries without moves.
    void Close() override;
    bool HasStatistics() const override { return true; }

    void OnSessionStarted(CGameServerSession& session, uint32_t key) override;
    void OnDisconnected(CGameServerSession& session) override;
    void OnBookReply(CGameServerSession& session, const CServerPacket& packet) override;

    bool IsConnected() const { return m_session != nullptr; }
    size_t GetPendingCount() const { return m_pending.size(); }
    // Why the last connection ended by the server's fault, or that it could
    // not be made ("The database server is not reachable"); empty when it
    // did neither.
    std::wstring GetLastFailureText() const override { return m_lastFailureText; }

private:
    struct CacheEntry {
        bool m_valid = false;
        CPosition m_position;
        CBookStatisticsReply m_reply;
    };

    CacheEntry* FindCached(const CPosition& position);
    void StoreInCache(const CPosition& position, const CBookStatisticsReply& reply);
    void Connect();
    void SendQuery(int requestId, const CPosition& position);
    void Deliver(const CPosition& position, int requestId, const CBookStatisticsReply& reply);
    // Starts the active session's logout; it is freed once its close is
    // reported.
    void LogOut();
    // An answer without moves to every pending query.
    void AnswerPendingWithoutMoves();

    COnlineSettings m_settings;
    CMessageQueue& m_queue;
    CMessageTarget m_target;
    IBookSourceListener* m_listener = nullptr;
    int m_nextRequestId = 0;
    std::unique_ptr<CGameServerSession> m_session;
    std::vector<std::unique_ptr<CGameServerSession>> m_closingSessions;
    NetworkConnectionHandle m_connection = 0;
    std::map<int, CPosition> m_pending;
    std::array<CacheEntry, kCacheSize> m_cache;
    bool m_idleLogout = true;
    std::wstring m_lastFailureText;
};

// The book moves of a reply in the position: the position record's name
// bytes decoded as piece-indexed moves and paired with the move records (the
// shorter count holds); moves that are not legal in the position are dropped
// with their statistics; the rest sorted by scored games, most first.
void BuildOnlineBookMoves(const CPosition& position, const CBookStatisticsReply& reply, std::vector<CMoveNode>& moves,
                          std::vector<CBookStatistics>& statistics);

} // namespace talvorn

#pragma once
// A session with the online server: connect, guest login, session start,
// pings, requests and logout, and the dispatch of the server's replies to
// the listeners of its user. A session serves one connection: once closed,
// its owner frees it (never inside the listener call that reported the
// close: see DeferSessionDeletion) and makes a new one.
//
// Keys: the login goes out scrambled with the initial key, then the login
// key holds until the server's session start names the key for the rest.
//
// Server data is untrusted: a frame that is not a sound packet, or a session
// start too short to hold its key, closes the connection. Every awaited
// message (the session start after the login, a reply to each request) must
// arrive within the reply time-out, else the connection is closed and
// HasTimedOut tells so. Only the reply a request asks for counts: 9930 for a
// search, 9931 for a download, 9933 with the query's request value for a
// position query; pings and replies nobody waits for leave the time-out
// running. The logout waits for the send queue to empty at most the reply
// time-out, then the connection is closed anyway.
//
// Why a connection ended by the server's fault (time-out, damaged data, data
// beyond the bounds of SessionFailure.h, a server that does not read) is kept
// with the first failure's message.

#include "databases/online/GameServerSocket.h"
#include "databases/online/OnlineSettings.h"
#include "databases/online/ServerPacket.h"
#include "databases/online/SessionFailure.h"
#include "platform/QueueTimer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace talvorn {

class CGameServerSession;

class IGameServerSessionListener {
public:
    virtual void OnSessionStarted(CGameServerSession& session, uint32_t key) = 0;
    // Called from inside a socket event (or Connect); the session must outlive
    // the call.
    virtual void OnDisconnected(CGameServerSession& session) = 0;

protected:
    ~IGameServerSessionListener() = default;
};

class IGameDataListener {
public:
    virtual void OnGameData(CGameServerSession& session, const CServerPacket& packet) = 0;
    virtual void OnSearchResult(CGameServerSession& session, const CServerPacket& packet) = 0;

protected:
    ~IGameDataListener() = default;
};

class IBookReplyListener {
public:
    virtual void OnBookReply(CGameServerSession& session, const CServerPacket& packet) = 0;

protected:
    ~IBookReplyListener() = default;
};

class CGameServerSession {
public:
    // Socket events and time-outs run on the thread that pumps `queue`.
    CGameServerSession(CMessageQueue& queue, COnlineSettings settings);
    virtual ~CGameServerSession();
    CGameServerSession(const CGameServerSession&) = delete;
    CGameServerSession& operator=(const CGameServerSession&) = delete;

    void SetSessionListener(IGameServerSessionListener* listener) { m_sessionListener = listener; }
    void SetGameDataListener(IGameDataListener* listener) { m_gameDataListener = listener; }
    void SetBookReplyListener(IBookReplyListener* listener) { m_bookReplyListener = listener; }

    // Connects within the connect time-out and sends the login. On failure
    // the close is reported (OnDisconnected) before it returns false.
    bool Connect(const std::wstring& host, uint16_t port);
    // Sets the session id, scrambles with the current key and sends. A
    // request (search, download, position query) starts the wait for its
    // reply.
    void SendPacket(CServerPacket& packet);
    // Sends the logout, then closes once it is out.
    void Logout();
    // Closes at once without logging out (time-outs, cancelling).
    void Abort();
    // Keeps the failure (the first one only), then closes at once.
    void Fail(SessionFailure failure, const std::wstring& detail = {});
    // Keeps the failure (the first one only) without closing: for the socket,
    // which closes itself.
    void NoteFailure(SessionFailure failure, const std::wstring& detail);

    virtual void OnFrame(std::vector<uint8_t> body);
    virtual void OnSocketClosed();

    uint32_t GetSessionId() const { return m_sessionId; }
    uint32_t GetSessionKey() const { return m_sessionKey; }
    bool IsStarted() const { return m_started; }
    bool IsClosed() const { return m_closed; }
    bool HasTimedOut() const { return m_timedOut; }
    SessionFailure GetFailure() const { return m_failure; }
    // The failure's message; empty without a failure.
    std::wstring GetFailureText() const { return DescribeSessionFailure(m_failure, m_failureDetail); }
    // Bytes waiting in the socket's send queue.
    size_t GetQueuedBytes() const { return m_socket ? m_socket->GetQueuedCount() : 0; }
    const COnlineSettings& GetSettings() const { return m_settings; }

    // The login record (payload of message 15) for these settings.
    static std::vector<uint8_t> BuildLoginRecord(const COnlineSettings& settings);

private:
    // A reply waited for: its type and, for a position query, its request
    // value.
    struct CAwaitedReply {
        int16_t m_type;
        bool m_anyRequestValue;
        uint32_t m_requestValue;
        bool operator==(const CAwaitedReply&) const = default;
    };

    void AwaitReply(const CAwaitedReply& reply);
    // Whether the packet answers an awaited reply; if so, that wait ends.
    bool TakeAwaitedReply(const CServerPacket& packet);
    void OnReplyTimeout();

    CMessageQueue& m_queue;
    COnlineSettings m_settings;
    std::unique_ptr<CGameServerSocket> m_socket;
    uint32_t m_sessionId = 0;
    uint32_t m_sessionKey;
    IGameServerSessionListener* m_sessionListener = nullptr;
    IGameDataListener* m_gameDataListener = nullptr;
    IBookReplyListener* m_bookReplyListener = nullptr;
    // One entry per distinct awaited reply (a request sent again awaits the
    // same reply), so its size follows the requests, not the server.
    std::vector<CAwaitedReply> m_awaited;
    CQueueTimer m_replyTimer;
    bool m_started = false;
    bool m_closed = false;
    bool m_timedOut = false;
    SessionFailure m_failure = SessionFailure::None;
    std::wstring m_failureDetail;
};

// Frees a session on the next turn of its queue, after the socket event that
// reported its end has returned. Queued messages are freed by their queue's
// thread, also when the queue drops them.
void DeferSessionDeletion(CMessageTarget& target, std::unique_ptr<CGameServerSession> session);

} // namespace talvorn

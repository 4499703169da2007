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
// HasTimedOut tells so.

#include "databases/online/GameServerSocket.h"
#include "databases/online/OnlineSettings.h"
#include "databases/online/ServerPacket.h"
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

    virtual void OnFrame(std::vector<uint8_t> body);
    virtual void OnSocketClosed();

    uint32_t GetSessionId() const { return m_sessionId; }
    uint32_t GetSessionKey() const { return m_sessionKey; }
    bool IsStarted() const { return m_started; }
    bool IsClosed() const { return m_closed; }
    bool HasTimedOut() const { return m_timedOut; }
    // Bytes waiting in the socket's send queue.
    size_t GetQueuedBytes() const { return m_socket ? m_socket->GetQueuedCount() : 0; }
    const COnlineSettings& GetSettings() const { return m_settings; }

    // The login record (payload of message 15) for these settings.
    static std::vector<uint8_t> BuildLoginRecord(const COnlineSettings& settings);

private:
    void AwaitReply();
    void ReplyArrived();
    void OnReplyTimeout();

    CMessageQueue& m_queue;
    COnlineSettings m_settings;
    std::unique_ptr<CGameServerSocket> m_socket;
    uint32_t m_sessionId = 0;
    uint32_t m_sessionKey;
    IGameServerSessionListener* m_sessionListener = nullptr;
    IGameDataListener* m_gameDataListener = nullptr;
    IBookReplyListener* m_bookReplyListener = nullptr;
    int m_awaitedReplies = 0;
    CQueueTimer m_replyTimer;
    bool m_started = false;
    bool m_closed = false;
    bool m_timedOut = false;
};

// Frees a session on the next turn of its queue, after the socket event that
// reported its end has returned. Queued messages are freed by their queue's
// thread, also when the queue drops them.
void DeferSessionDeletion(CMessageTarget& target, std::unique_ptr<CGameServerSession> session);

} // namespace talvorn

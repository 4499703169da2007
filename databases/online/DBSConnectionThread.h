#pragma once
// The worker of one online search: on its own thread and message queue it
// connects, logs in, sends the search (9900) once the session has started,
// stores the result (9930), requests the announced games not yet sent (9901)
// and stores them (9931) until none is missing, then logs out and ends.
// Requests stop after a round that brings no game.

#include "databases/HeaderSearchMask.h"
#include "databases/online/GameServerSession.h"
#include "platform/ConnectionManager.h"

#include <atomic>
#include <memory>
#include <thread>

namespace talvorn {

class COnlineGameDatabase;

class CDBSConnectionThread : public IGameDataListener, public IGameServerSessionListener {
public:
    CDBSConnectionThread(COnlineGameDatabase& database, const CHeaderSearchMask& mask, COnlineSettings settings,
                         std::wstring url);
    ~CDBSConnectionThread();

    void Start();
    // Waits for the thread's end.
    void Wait();
    // Any thread: closes the connection; the thread then ends.
    void Cancel();
    // True when the search result arrived (whatever downloads followed).
    bool Succeeded() const { return m_resultArrived; }
    // Why the connection ended, after the thread's end.
    SessionFailure GetFailure() const { return m_failure; }
    const std::wstring& GetFailureText() const { return m_failureText; }

    void OnSessionStarted(CGameServerSession& session, uint32_t key) override;
    void OnDisconnected(CGameServerSession& session) override;
    void OnSearchResult(CGameServerSession& session, const CServerPacket& packet) override;
    void OnGameData(CGameServerSession& session, const CServerPacket& packet) override;

private:
    void Run();
    bool InitInstance();
    void RequestMissingGames(bool lastRoundBroughtGames);
    // Ends the connection over a payload that is not sound.
    static void Refuse(CGameServerSession& session, PayloadStatus status);

    COnlineGameDatabase& m_database;
    CHeaderSearchMask m_mask;
    COnlineSettings m_settings;
    std::wstring m_url;
    NetworkConnectionHandle m_connection = 0;
    CMessageQueue m_queue;
    CMessageTarget m_control;
    std::unique_ptr<CGameServerSession> m_session;
    bool m_resultArrived = false;
    bool m_quit = false;
    SessionFailure m_failure = SessionFailure::None;
    std::wstring m_failureText;
    std::thread m_thread;
};

} // namespace talvorn

/*
 * Runs one online search from connecting to logging out. Run pumps the queue that delivers the
 * session's events, and the events trigger the steps: the session start sends the query, and the
 * search result or a batch of games leads to RequestMissingGames, which either asks for more or
 * logs out. The report of the close sets m_quit, which ends the loop.
 */
#include "databases/online/DBSConnectionThread.h"

#include "core/util/BinaryStream.h"
#include "databases/online/OnlineGameDatabase.h"
#include "platform/MemFile.h"

namespace talvorn {

namespace {
constexpr unsigned kCancelMessage = kAppMessageBase + 0x720;
}

CDBSConnectionThread::CDBSConnectionThread(COnlineGameDatabase& database, const CHeaderSearchMask& mask,
                                           COnlineSettings settings, std::wstring url)
    : m_database(database), m_mask(mask), m_settings(std::move(settings)), m_url(std::move(url)),
      m_control(m_queue, [this](CMessage& message) {
          // The worker pumps m_queue, so this runs there and Cancel itself does not touch the
          // session.
          if (message.m_id == kCancelMessage && m_session) m_session->Abort();
      })
{ }

CDBSConnectionThread::~CDBSConnectionThread()
{
    // Joins without cancelling, so destruction blocks until the session has ended by itself; call
    // Cancel first for a quick end. The connection handle is released only after the join because
    // the worker uses it.
    Wait();
    ReleaseNetworkConnection(m_connection);
}

void CDBSConnectionThread::Start()
{
    m_thread = std::thread([this] { Run(); });
}

void CDBSConnectionThread::Wait()
{
    if (m_thread.joinable()) m_thread.join();
}

void CDBSConnectionThread::Cancel() { m_control.PostMessage(kCancelMessage); }

void CDBSConnectionThread::Run()
{
    if (InitInstance()) {
        while (!m_quit)
            m_queue.WaitAndPump(std::chrono::milliseconds(200));
    }
    // Freed here, after the socket event that reported the end has returned.
    m_session.reset();
}

bool CDBSConnectionThread::InitInstance()
{
    EstablishNetworkConnection(m_connection, m_url);
    m_session = std::make_unique<CGameServerSession>(m_queue, m_settings);
    // The listeners are set before Connect, which can already report a close through
    // OnDisconnected.
    m_session->SetSessionListener(this);
    m_session->SetGameDataListener(this);
    return m_session->Connect(m_settings.HostFor(m_url), m_settings.m_port);
}

void CDBSConnectionThread::OnSessionStarted(CGameServerSession& session, uint32_t)
{
    CServerPacket search(kMessageGameSearch, static_cast<uint32_t>(m_mask.m_onlineRequestValue));
    CMemFile query;
    m_mask.WriteOnlineQuery(query);
    search.m_payload.assign(query.Bytes().begin(), query.Bytes().end());
    session.SendPacket(search);
}

void CDBSConnectionThread::OnSearchResult(CGameServerSession& session, const CServerPacket& packet)
{
    // A repeated result is ignored, so the store is filled from the first sound one.
    if (m_resultArrived) return;
    const PayloadStatus status = m_database.StoreSearchResult(packet);
    if (status != PayloadStatus::Sound) {
        Refuse(session, status);
        return;
    }
    m_resultArrived = true;
    RequestMissingGames(true);
}

void CDBSConnectionThread::OnGameData(CGameServerSession& session, const CServerPacket& packet)
{
    if (!m_resultArrived) return;
    CMemFile stream(packet.m_payload.data(), packet.m_payload.size());
    const uint32_t count = ReadRaw32(stream);
    int newGames = 0;
    const PayloadStatus status = m_database.StoreGames(stream, count, newGames);
    if (status != PayloadStatus::Sound) {
        Refuse(session, status);
        return;
    }
    RequestMissingGames(newGames > 0);
}

void CDBSConnectionThread::RequestMissingGames(bool lastRoundBroughtGames)
{
    const std::vector<int32_t> missing = m_database.GetMissingGames();
    // Ending on an empty round keeps the exchange finite: if 5 games are missing and a reply
    // brings 3, the next request names the 2 left; if that brings none, the session logs out
    // although 2 are missing.
    if (missing.empty() || !lastRoundBroughtGames) {
        m_session->Logout();
        return;
    }
    CServerPacket download(kMessageGameDownload, 0);
    CMemFile payload;
    WriteRaw32(payload, static_cast<uint32_t>(missing.size()));
    for (int32_t number : missing)
        WriteRaw32(payload, static_cast<uint32_t>(number));
    download.m_payload.assign(payload.Bytes().begin(), payload.Bytes().end());
    m_session->SendPacket(download);
}

void CDBSConnectionThread::Refuse(CGameServerSession& session, PayloadStatus status)
{
    if (status == PayloadStatus::BeyondBound)
        session.Fail(SessionFailure::BeyondBound,
                     L"a game of more than " + std::to_wstring(kMaxOnlineGameBytes) + L" bytes");
    else
        session.Fail(SessionFailure::Damaged, L"game data beyond the end of its packet");
}

void CDBSConnectionThread::OnDisconnected(CGameServerSession& session)
{
    // Copied now because Run frees the session once the loop ends, while callers read these values
    // later.
    m_failure = session.GetFailure();
    m_failureText = session.GetFailureText();
    m_quit = true;
}

} // namespace talvorn

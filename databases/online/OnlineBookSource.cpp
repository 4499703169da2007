/*
 * Answers book queries for a position, from earlier replies where it can and otherwise through a
 * session with the server. QueryAllMoves either delivers a cached reply at once or enters the
 * position in m_pending, from where it is sent as soon as the session has started. OnBookReply
 * matches a reply to its pending position, caches it and passes it to Deliver, which decodes the
 * moves for the listener. When the connection ends or the source is closed, what is still pending
 * is answered empty. The listener may query again from inside its callback, so members are brought
 * up to date before it is called.
 */
#include "databases/online/OnlineBookSource.h"

#include "core/binary/PieceIndexBoard.h"
#include "core/binary/PositionBlocks.h"
#include "core/chess/MoveNode.h"
#include "core/util/SizedBlock.h"
#include "core/util/StringTable.h"
#include "databases/online/OnlineGameDatabase.h"
#include "platform/MemFile.h"

#include <algorithm>

namespace talvorn {

void BuildOnlineBookMoves(const CPosition& position, const CBookStatisticsReply& reply, std::vector<CMoveNode>& moves,
                          std::vector<CBookStatistics>& statistics)
{
    moves.clear();
    statistics.clear();
    CPosition board(position);
    CPieceIndexBoard codec;
    codec.SetPosition(board, kScanDownward);
    const bool blackToMove = board.GetSideToMove() != 0;
    const std::vector<uint8_t>& bytes = reply.m_position.m_nameBytes;
    // Name byte i and move record i describe the same move; with 5 name bytes and 3 records, 3
    // pairs are looked at.
    const size_t count = std::min(bytes.size(), reply.m_moves.size());
    for (size_t i = 0; i < count; ++i) {
        ChessMove move;
        // Decoding alone does not make a move playable here. Skipping before either push keeps the
        // two output vectors parallel.
        if (!codec.DecodeMove(bytes[i], blackToMove, move) || !board.IsLegalMove(move)) continue;
        CMoveNode node(move);
        board.TestMove(node, false);
        moves.push_back(std::move(node));
        statistics.push_back(reply.m_moves[i]);
    }
    // The moves go along with the sort so that moves[i] still belongs to statistics[i] afterwards.
    SortBookStatistics(statistics, CompareBookStatisticsByGames, &moves);
}

COnlineBookSource::COnlineBookSource(COnlineSettings settings, CMessageQueue& queue)
    : m_settings(std::move(settings)), m_queue(queue), m_target(queue)
{ }

COnlineBookSource::~COnlineBookSource()
{
    // An exception leaving a destructor would end the program through std::terminate.
    try {
        if (m_session) m_session->Logout();
    } catch (...) {
        // The source goes away whatever the logout met.
    }
    ReleaseNetworkConnection(m_connection);
}

COnlineBookSource::CacheEntry* COnlineBookSource::FindCached(const CPosition& position)
{
    // Hash key 30 gives slot 14. The probe does not wrap round, so entries 14 and 15 are examined
    // and the search ends there.
    const int slot = static_cast<int>(position.GetHashKey() % kCacheSize);
    for (int i = slot; i < std::min(slot + kCacheProbes, kCacheSize); ++i)
        if (m_cache[i].m_valid && m_cache[i].m_position == position) return &m_cache[i];
    return nullptr;
}

void COnlineBookSource::StoreInCache(const CPosition& position, const CBookStatisticsReply& reply)
{
    const int slot = static_cast<int>(position.GetHashKey() % kCacheSize);
    CacheEntry* target = nullptr;
    // Takes the first entry that is free or already holds the position. Entries never become free
    // again, so no free one can come before an older copy, and a position is not stored twice.
    for (int i = slot; i < std::min(slot + kCacheProbes, kCacheSize) && !target; ++i)
        if (!m_cache[i].m_valid || m_cache[i].m_position == position) target = &m_cache[i];
    // The probed entries all hold other positions: the one at the slot itself gives way, so the
    // newest reply is kept.
    if (!target) target = &m_cache[slot];
    target->m_valid = true;
    target->m_position = position;
    target->m_reply = reply;
}

int COnlineBookSource::QueryAllMoves(const PositionSetup& setup, int* requestId)
{
    const CPosition position(setup);
    // A cached answer reaches the listener before this call returns, so the caller can recognise
    // it only if the id was written through the pointer first. Without a pointer the cache is
    // passed over.
    if (requestId) {
        if (const CacheEntry* entry = FindCached(position)) {
            const int id = m_nextRequestId++;
            *requestId = id;
            // A copy: the listener may query again and overwrite the entry.
            const CacheEntry hit = *entry;
            Deliver(hit.m_position, id, hit.m_reply);
            return id;
        }
    }
    const int id = m_nextRequestId++;
    // Entered, and the id handed out, before connecting: a connection that fails at once answers
    // the pending queries from inside Connect, this one included.
    m_pending[id] = position;
    if (requestId) *requestId = id;
    // A session that exists but has not started yet needs nothing here: OnSessionStarted sends
    // what is pending by then.
    if (!m_session)
        Connect();
    else if (m_session->IsStarted())
        SendQuery(id, position);
    return id;
}

int COnlineBookSource::QueryBestMove(const PositionSetup&, int* requestId)
{
    const int id = m_nextRequestId++;
    // Written before the callback, so that the listener's caller already knows the id when the
    // answer comes.
    if (requestId) *requestId = id;
    if (m_listener) m_listener->OnBookBestMove(*this, id, ChessMove());
    return id;
}

void COnlineBookSource::Close()
{
    // The session is given up before the listener hears anything, so a query made from inside an
    // answer opens a new connection.
    LogOut();
    AnswerPendingWithoutMoves();
}

void COnlineBookSource::AnswerPendingWithoutMoves()
{
    // Taken out first: a listener may query again while it is answered.
    const std::map<int, CPosition> pending = std::move(m_pending);
    // A moved-from map is valid but its content is unspecified; clearing makes sure no query is
    // answered twice.
    m_pending.clear();
    for (const auto& [id, position] : pending)
        if (m_listener) m_listener->OnBookMoves(*this, id, {}, {}, CBookStatistics());
}

void COnlineBookSource::Connect()
{
    EstablishNetworkConnection(m_connection, m_settings.m_url);
    m_lastFailureText.clear();
    m_session = std::make_unique<CGameServerSession>(m_queue, m_settings);
    m_session->SetSessionListener(this);
    m_session->SetBookReplyListener(this);
    // A failed connect usually reports the close from inside Connect, which
    // hands the session over for deletion: it must not be touched afterwards.
    CGameServerSession* session = m_session.get();
    // A changed m_session means that OnDisconnected has already cleaned up, and perhaps that a
    // listener's new query has opened another session. The comparison uses the pointer value
    // without touching the object.
    if (session->Connect(m_settings.HostFor(m_settings.m_url), m_settings.m_port) || m_session.get() != session) return;
    // Refused without a close report: nothing was sent, so nothing comes.
    m_lastFailureText = LoadResourceString(kStringServerNotReachable);
    DeferSessionDeletion(m_target, std::move(m_session));
    ReleaseNetworkConnection(m_connection);
    AnswerPendingWithoutMoves();
}

void COnlineBookSource::SendQuery(int requestId, const CPosition& position)
{
    CServerPacket query(kMessagePositionQuery, static_cast<uint32_t>(requestId));
    CMemFile payload;
    {
        // The inner scope destroys the block writer before the payload is copied, so whatever it
        // writes on destruction is included.
        CSizedBlockWriter block(payload);
        WriteBoardBlock(payload, position);
    }
    query.m_payload.assign(payload.Bytes().begin(), payload.Bytes().end());
    m_session->SendPacket(query);
}

void COnlineBookSource::OnSessionStarted(CGameServerSession& session, uint32_t)
{
    // A session that is logging out can still report; its events must not act on the queries of
    // its successor.
    if (&session != m_session.get()) return;
    for (const auto& [id, position] : m_pending)
        SendQuery(id, position);
}

void COnlineBookSource::OnBookReply(CGameServerSession& session, const CServerPacket& packet)
{
    if (&session != m_session.get()) return;
    CBookStatisticsReply reply;
    const int32_t requestId = static_cast<int32_t>(packet.m_requestValue);
    switch (ReadBookStatisticsReply(packet.m_payload, requestId, reply)) {
    case PayloadStatus::Sound: break;
    case PayloadStatus::Damaged: session.Fail(SessionFailure::Damaged, L"a book reply beyond its packet"); return;
    case PayloadStatus::BeyondBound:
        // Asking again would bring the same reply: the query is answered
        // without moves with the others when the connection ends.
        session.Fail(SessionFailure::BeyondBound,
                     L"a book reply of more than " + std::to_wstring(kMaxBookReplyRecords) + L" records");
        return;
    }
    const auto pending = m_pending.find(reply.m_requestId);
    // The query was answered in the meantime or never asked: without its position the reply can be
    // neither decoded nor cached.
    if (pending == m_pending.end()) return;
    // Copied, because erasing the entry destroys the position it holds.
    const CPosition position = pending->second;
    m_pending.erase(pending);
    StoreInCache(position, reply);
    // The logout goes first: the listener may query again at once, which then
    // opens a new connection instead of using one that is closing.
    if (m_pending.empty() && m_idleLogout) LogOut();
    Deliver(position, reply.m_requestId, reply);
}

void COnlineBookSource::Deliver(const CPosition& position, int requestId, const CBookStatisticsReply& reply)
{
    std::vector<CMoveNode> moves;
    std::vector<CBookStatistics> statistics;
    BuildOnlineBookMoves(position, reply, moves, statistics);
    if (m_listener) m_listener->OnBookMoves(*this, requestId, moves, statistics, reply.m_position);
}

void COnlineBookSource::LogOut()
{
    if (!m_session) return;
    // Moved before the logout: should the close be reported from inside Logout, OnDisconnected
    // finds the session in this list and leaves m_pending alone.
    m_closingSessions.push_back(std::move(m_session));
    m_closingSessions.back()->Logout();
}

void COnlineBookSource::OnDisconnected(CGameServerSession& session)
{
    if (&session == m_session.get()) {
        // Read before the session is handed over for deletion.
        m_lastFailureText = session.GetFailureText();
        // Ending before the start without a reason of its own counts as not reachable; a started
        // session that ends without one leaves the text empty.
        if (m_lastFailureText.empty() && !session.IsStarted())
            m_lastFailureText = LoadResourceString(kStringServerNotReachable);
        DeferSessionDeletion(m_target, std::move(m_session));
        ReleaseNetworkConnection(m_connection);
        // Every query gets its answer: those the ended connection leaves
        // open (never sent, refused, timed out, cut off) get one without
        // moves, so a waiting listener never waits for ever.
        AnswerPendingWithoutMoves();
        return;
    }
    // A session given up by LogOut: its close frees it and touches neither the failure text nor
    // the network connection.
    const auto closing = std::find_if(m_closingSessions.begin(), m_closingSessions.end(),
                                      [&](const auto& held) { return held.get() == &session; });
    if (closing == m_closingSessions.end()) return;
    DeferSessionDeletion(m_target, std::move(*closing));
    m_closingSessions.erase(closing);
}

} // namespace talvorn

/*
 * Carries the conversation with the server on top of the socket. Connect sends the login; OnFrame
 * parses each body with the current key, takes over id and key at the session start, and passes
 * replies to the listeners. SendPacket and OnFrame share a list of awaited replies and one timer
 * that closes the connection when a reply is overdue. The socket reports its close through
 * OnSocketClosed, which sets m_closed; after that the sending and closing methods do nothing.
 */
#include "databases/online/GameServerSession.h"

#include "core/util/CodePage.h"
#include "platform/Guid.h"
#include "platform/ScreenMetrics.h"
#include "platform/SystemInfo.h"
#include "platform/Utf8.h"

#include <algorithm>

namespace talvorn {

namespace {

constexpr unsigned kDeferredDeletionMessage = kAppMessageBase + 0x710;

class CRecordWriter {
public:
    void Word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    void Half(int16_t value)
    {
        m_bytes.push_back(static_cast<uint8_t>(value));
        m_bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
    }
    void Zeros(size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    void Bytes(const uint8_t* bytes, size_t count) { m_bytes.insert(m_bytes.end(), bytes, bytes + count); }
    // Byte count with the terminating zero, the text in the system code page, 0.
    void String(const std::wstring& text)
    {
        // The count is of code-page bytes, not wide characters, as the two can differ. An empty
        // text still gives a count of 1 and a zero byte, five bytes in all.
        const std::string bytes = WideToCodePage(text, GetSystemAnsiCodePage());
        Word(static_cast<uint32_t>(bytes.size() + 1));
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        m_bytes.push_back(0);
    }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

// The reply a request asks for; 0 for packets that are no request.
int16_t ReplyTypeOf(int16_t type)
{
    switch (type) {
    case kMessageGameSearch: return kMessageSearchResult;
    case kMessageGameDownload: return kMessageGameData;
    case kMessagePositionQuery: return kMessagePositionResult;
    default: return 0;
    }
}

bool IsReply(int16_t type)
{
    return type == kMessageSearchResult || type == kMessageGameData || type == kMessagePositionResult;
}

} // namespace

std::vector<uint8_t> CGameServerSession::BuildLoginRecord(const COnlineSettings& settings)
{
    // The fields carry no tags, so their order and widths are the format: adding, dropping or
    // swapping one shifts what follows.
    CRecordWriter record;
    record.String(settings.m_userName);
    for (int16_t word : {1100, 1, 1, 0, 19, 3})
        record.Half(word);
    record.Zeros(8);
    const CSystemVersion version = GetSystemVersion();
    record.Word(version.m_minor);
    record.Word(version.m_major);
    // Whole mebibytes: 8 GiB gives 8192.
    record.Word(static_cast<uint32_t>(GetPhysicalMemoryBytes() >> 20));
    const CScreenInfo screen = GetScreenInfo();
    record.Word(static_cast<uint32_t>(screen.m_width));
    record.Word(static_cast<uint32_t>(screen.m_height));
    record.Zeros(8 + 8 + 8);
    const CGuid guid = CreateGuid();
    record.Bytes(guid.data(), guid.size());
    record.Word(1);
    record.String({});
    record.Word(0);
    record.String({});
    record.Half(0);
    record.Half(0);
    record.Zeros(16);
    record.Word(0);
    return record.Take();
}

// m_sessionKey reads m_settings, not the moved-from parameter; this relies on m_settings being
// declared before it.
CGameServerSession::CGameServerSession(CMessageQueue& queue, COnlineSettings settings)
    : m_queue(queue), m_settings(std::move(settings)), m_sessionKey(m_settings.m_initialKey),
      m_replyTimer(queue, [this] { OnReplyTimeout(); })
{ }

CGameServerSession::~CGameServerSession() = default;

bool CGameServerSession::Connect(const std::wstring& host, uint16_t port)
{
    m_socket = std::make_unique<CGameServerSocket>(*this, m_queue, m_settings.m_framingKey);
    if (!m_socket->Create() || !m_socket->Connect(WideToUtf8(host), port, m_settings.m_connectTimeout)) {
        m_socket->Abort();
        return false;
    }
    CServerPacket login(kMessageLogin);
    login.m_payload = BuildLoginRecord(m_settings);
    SendPacket(login);
    // SendPacket scrambles with the key held at the time of the call, so the login leaves under
    // the initial key and the switch must come after it.
    m_sessionKey = m_settings.m_loginKey;
    // The send can fail at once and close the session; a timer started then would run for a closed
    // connection.
    if (!m_closed) AwaitReply({kMessageSessionStart, true, 0});
    return true;
}

void CGameServerSession::SendPacket(CServerPacket& packet)
{
    if (!m_socket || m_closed) return;
    packet.m_sessionId = m_sessionId;
    const std::vector<uint8_t> bytes = packet.Serialise(m_sessionKey);
    m_socket->SendFrame(bytes.data(), bytes.size());
    const int16_t replyType = ReplyTypeOf(packet.m_type);
    // Search and download replies match on type alone; a position reply must also carry this
    // request's value.
    if (replyType != 0 && !m_closed)
        AwaitReply({replyType, replyType != kMessagePositionResult, packet.m_requestValue});
}

void CGameServerSession::Logout()
{
    if (!m_socket || m_closed) return;
    CServerPacket logout(kMessageLogout);
    SendPacket(logout);
    // Outstanding waits are dropped, so the timer is free to limit the drain instead. Close
    // finishes at once when nothing is queued, which sets m_closed.
    m_awaited.clear();
    m_replyTimer.Stop();
    m_socket->Close();
    // Still sending: a reading server takes the rest within moments; one that
    // does not read is dropped after a second (or the reply time-out, if
    // shorter) rather than held for a whole reply time-out.
    if (!m_closed) m_replyTimer.Start(std::min(m_settings.m_replyTimeout, kLogoutDrainLimit));
}

void CGameServerSession::Abort()
{
    if (m_socket && !m_closed) m_socket->Abort();
}

void CGameServerSession::Fail(SessionFailure failure, const std::wstring& detail)
{
    // Noted before the close, because NoteFailure ignores calls once m_closed is set and
    // OnDisconnected may read the reason.
    NoteFailure(failure, detail);
    Abort();
}

void CGameServerSession::NoteFailure(SessionFailure failure, const std::wstring& detail)
{
    if (m_failure != SessionFailure::None || m_closed) return;
    m_failure = failure;
    m_failureDetail = detail;
}

void CGameServerSession::AwaitReply(const CAwaitedReply& reply)
{
    if (std::find(m_awaited.begin(), m_awaited.end(), reply) == m_awaited.end()) m_awaited.push_back(reply);
    // A running timer is left alone, so sending more requests does not extend the wait for the
    // oldest one.
    if (!m_replyTimer.IsRunning()) m_replyTimer.Start(m_settings.m_replyTimeout);
}

bool CGameServerSession::TakeAwaitedReply(const CServerPacket& packet)
{
    // With 9933 awaited for request value 7, a 9933 carrying 5 does not match: the wait and its
    // timer stay as they are.
    const auto awaited = std::find_if(m_awaited.begin(), m_awaited.end(), [&](const CAwaitedReply& reply) {
        return reply.m_type == packet.m_type &&
            (reply.m_anyRequestValue || reply.m_requestValue == packet.m_requestValue);
    });
    if (awaited == m_awaited.end()) return false;
    m_awaited.erase(awaited);
    // The next awaited reply gets a full time-out from here.
    if (m_awaited.empty())
        m_replyTimer.Stop();
    else
        m_replyTimer.Start(m_settings.m_replyTimeout);
    return true;
}

void CGameServerSession::OnReplyTimeout()
{
    if (m_closed) return;
    // Set first, since Fail reports the close to the listener before it returns.
    m_timedOut = true;
    Fail(SessionFailure::TimedOut);
}

void CGameServerSession::OnFrame(std::vector<uint8_t> body)
{
    if (m_closed) return;
    const std::optional<CServerPacket> packet = CServerPacket::Parse(std::move(body), m_sessionKey);
    if (!packet) {
        Fail(SessionFailure::Damaged, L"a packet that does not parse");
        return;
    }
    switch (packet->m_type) {
    case kMessagePing: {
        CServerPacket reply(kMessagePingReply);
        SendPacket(reply);
        break;
    }
    case kMessageSessionStart: {
        // The id is read from bytes 0 to 3 and the key from bytes 12 to 15, hence at least 16
        // bytes.
        if (packet->m_payload.size() < 16) {
            Fail(SessionFailure::Damaged, L"a session start without its key");
            return;
        }
        const auto word = [&](size_t at) {
            const uint8_t* p = packet->m_payload.data() + at;
            return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
        };
        // Id and key change before the listener runs, as it may send its first request from inside
        // the call.
        m_sessionId = word(0);
        m_sessionKey = word(12);
        TakeAwaitedReply(*packet);
        m_started = true;
        if (m_sessionListener) m_sessionListener->OnSessionStarted(*this, m_sessionKey);
        break;
    }
    default:
        if (!IsReply(packet->m_type)) break;
        // The wait ends before the listener is called. A listener that sends the same kind of
        // request again needs a new entry; AwaitReply would skip it as a duplicate while the old
        // one stood, and the later erase would leave no wait at all.
        TakeAwaitedReply(*packet);
        if (packet->m_type == kMessagePositionResult) {
            if (m_bookReplyListener) m_bookReplyListener->OnBookReply(*this, *packet);
        } else if (m_gameDataListener) {
            if (packet->m_type == kMessageSearchResult)
                m_gameDataListener->OnSearchResult(*this, *packet);
            else
                m_gameDataListener->OnGameData(*this, *packet);
        }
        break;
    }
}

void CGameServerSession::OnSocketClosed()
{
    if (m_closed) return;
    // Set before the listener call, so that an attempt to send or close from inside it returns at
    // once.
    m_closed = true;
    m_replyTimer.Stop();
    if (m_sessionListener) m_sessionListener->OnDisconnected(*this);
}

void DeferSessionDeletion(CMessageTarget& target, std::unique_ptr<CGameServerSession> session)
{
    if (session) target.PostMessage(kDeferredDeletionMessage, 0, 0, MakePayload(std::move(session)));
}

} // namespace talvorn

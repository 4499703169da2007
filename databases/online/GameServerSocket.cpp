/*
 * Sends and receives frames on an asynchronous socket. Outgoing frames are appended to one queue
 * that OnSend empties as far as the socket allows; incoming bytes go through the frame assembler,
 * and finished bodies go to the session. The ways to shut down meet in CloseAndReport, which tells
 * the session once.
 */
#include "databases/online/GameServerSocket.h"

#include "databases/online/GameServerSession.h"

#include <cstring>

namespace talvorn {

CGameServerSocket::CGameServerSocket(CGameServerSession& session, CMessageQueue& queue, const FramingKey& framingKey)
    : CAsyncSocket(queue), m_session(session), m_framingKey(framingKey), m_sendQueue(1024), m_assembler(framingKey)
{ }

void CGameServerSocket::SendFrame(const uint8_t* body, size_t length)
{
    if (m_closing || m_closeReported || !IsOpen()) return;
    if (length > kMaxFrameBodyLength) {
        Fail(SessionFailure::BeyondBound,
             L"a request of " + std::to_wstring(length) + L" bytes (at most " + std::to_wstring(kMaxFrameBodyLength) +
                 L")");
        return;
    }
    // The 4 bytes are the length word sent ahead of the body. The check comes before anything is
    // queued, so a refused frame leaves no part of itself in the queue.
    if (m_queued + length + 4 > kMaxQueuedSendBytes) {
        Fail(SessionFailure::PeerNotReading,
             std::to_wstring(m_queued) + L" bytes wait to be sent (at most " + std::to_wstring(kMaxQueuedSendBytes) +
                 L")");
        return;
    }
    if (m_sendQueue.size() < m_queued + length + 4) m_sendQueue.resize(m_queued + length + 4);
    const uint32_t word = ScrambleLengthWord(static_cast<uint32_t>(length), m_framingKey);
    for (int i = 0; i < 4; ++i)
        m_sendQueue[m_queued + i] = static_cast<uint8_t>(word >> (8 * i));
    std::memcpy(m_sendQueue.data() + m_queued + 4, body, length);
    m_queued += length + 4;
    // Sends now what the socket takes; the rest waits for a later OnSend.
    OnSend(0);
}

void CGameServerSocket::OnSend(int)
{
    size_t sentTotal = 0;
    while (sentTotal < m_queued) {
        const int sent = Send(m_sendQueue.data() + sentTotal, static_cast<int>(m_queued - sentTotal));
        if (sent < 0) {
            if (GetLastError() == kSocketWouldBlock) break;
            Abort();
            return;
        }
        sentTotal += static_cast<size_t>(sent);
    }
    // The unsent bytes move to the front, and SendFrame appends behind them: of 500 queued with
    // 300 sent, 200 remain and m_queued becomes 200.
    std::memmove(m_sendQueue.data(), m_sendQueue.data() + sentTotal, m_queued - sentTotal);
    m_queued -= sentTotal;
    // Completes a Close that had to wait for the queue.
    if (m_closing && m_queued == 0) CloseAndReport();
}

void CGameServerSocket::OnReceive(int)
{
    size_t wanted = 0;
    uint8_t* area = m_assembler.WriteArea(wanted);
    const int got = Receive(area, static_cast<int>(wanted));
    // Zero bytes means the peer ended its side; would-block only means nothing is there yet, and a
    // later event tries again.
    if (got == 0 || (got < 0 && GetLastError() != kSocketWouldBlock)) {
        Close();
        return;
    }
    if (got < 0) return;
    std::vector<uint8_t> frame;
    switch (m_assembler.Commit(static_cast<size_t>(got), frame)) {
    case CFrameAssembler::Result::Failed: {
        const uint32_t length = m_assembler.GetRefusedLength();
        if (length == 0)
            Fail(SessionFailure::Damaged, L"a frame of 0 bytes");
        else
            Fail(SessionFailure::BeyondBound,
                 L"a frame of " + std::to_wstring(length) + L" bytes (at most " + std::to_wstring(kMaxFrameBodyLength) +
                     L")");
        break;
    }
    case CFrameAssembler::Result::FrameReady:
        // Frames that arrive while a close waits for the queue are read but not passed on.
        if (!m_closing) m_session.OnFrame(std::move(frame));
        break;
    case CFrameAssembler::Result::NeedMore: break;
    }
}

void CGameServerSocket::OnClose(int) { Abort(); }

void CGameServerSocket::Close()
{
    if (m_queued > 0 && IsOpen()) {
        m_closing = true;
        return;
    }
    CloseAndReport();
}

void CGameServerSocket::Abort()
{
    // Drops the unsent bytes, unlike Close, which lets them go out first.
    m_queued = 0;
    CloseAndReport();
}

void CGameServerSocket::Fail(SessionFailure failure, const std::wstring& detail)
{
    m_session.NoteFailure(failure, detail);
    Abort();
}

void CGameServerSocket::CloseAndReport()
{
    m_closing = true;
    CAsyncSocket::Close();
    if (m_closeReported) return;
    // Set before the call, so a close requested from inside it is not reported twice.
    m_closeReported = true;
    m_session.OnSocketClosed();
}

} // namespace talvorn

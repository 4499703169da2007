#pragma once
// The connection to the online server: frames out through a send queue that
// survives a full socket buffer, frames in through the receive state
// machine. Closing waits until the queued frames are sent (the session bounds
// that wait); from then on new frames are dropped and received ones are no
// longer handed on. The close is reported to the session exactly once.
//
// The send queue holds at most kMaxQueuedSendBytes: a frame that would take
// it further ends the connection (the server does not read, or the frame is
// above the frame limit), as does a length word that the receive state
// machine refuses; the session is told why before the close.

#include "databases/online/FrameAssembler.h"
#include "databases/online/SessionFailure.h"
#include "platform/AsyncSocket.h"

#include <cstdint>
#include <string>
#include <vector>

namespace talvorn {

class CGameServerSession;

class CGameServerSocket : public CAsyncSocket {
public:
    CGameServerSocket(CGameServerSession& session, CMessageQueue& queue, const FramingKey& framingKey);

    // Queues the length word and body and starts sending; dropped while the
    // socket is closing or closed. Beyond the queue's bound it aborts.
    void SendFrame(const uint8_t* body, size_t length);
    // With bytes still queued only sets the closing flag (the send handler
    // closes once they are out); otherwise closes and reports the close.
    void Close() override;
    // Closes at once, dropping what is queued, and reports the close.
    void Abort();

    bool IsClosing() const { return m_closing; }
    size_t GetQueuedCount() const { return m_queued; }

protected:
    void OnReceive(int error) override;
    void OnSend(int error) override;
    void OnClose(int error) override;

private:
    void CloseAndReport();
    void Fail(SessionFailure failure, const std::wstring& detail);

    CGameServerSession& m_session;
    FramingKey m_framingKey;
    std::vector<uint8_t> m_sendQueue;
    size_t m_queued = 0;
    CFrameAssembler m_assembler;
    bool m_closing = false;
    bool m_closeReported = false;
};

} // namespace talvorn

#pragma once
// The connection to the online server: frames out through a send queue that
// survives a full socket buffer, frames in through the receive state
// machine. Closing waits until the queued frames are sent; from then on new
// frames are dropped and received ones are no longer handed on. The close is
// reported to the session exactly once.

#include "databases/online/FrameAssembler.h"
#include "platform/AsyncSocket.h"

#include <cstdint>
#include <vector>

namespace talvorn {

class CGameServerSession;

class CGameServerSocket : public CAsyncSocket {
public:
    CGameServerSocket(CGameServerSession& session, CMessageQueue& queue, const FramingKey& framingKey);

    // Queues the length word and body and starts sending; dropped while the
    // socket is closing or closed.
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

    CGameServerSession& m_session;
    FramingKey m_framingKey;
    std::vector<uint8_t> m_sendQueue;
    size_t m_queued = 0;
    CFrameAssembler m_assembler;
    bool m_closing = false;
    bool m_closeReported = false;
};

} // namespace talvorn

#pragma once
// The asynchronous stream socket: a non-blocking TCP socket whose events
// (connected, data to receive, room to send again, closed) run on the thread
// that pumps the owner's message queue, never on the watcher thread that
// detects them.
//
// Events follow the re-enabling rules of window-message sockets, so a slow
// handler is not flooded: after a receive event no further one is posted
// until Receive has been called; a send event is posted only after a Send
// that would have blocked, once the socket can take data again. A peer that
// closes its side shows as a receive event whose Receive returns 0; a reset
// or an error of the connection also posts the close event with the error.
//
// The socket is used by one thread (the owner's), apart from its watcher.

#include "platform/MessageTarget.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace talvorn {

// The error a non-blocking call reports when it would have to wait.
inline constexpr int kSocketWouldBlock = 10035;

class CAsyncSocket {
public:
    explicit CAsyncSocket(CMessageQueue& queue = CMessageQueue::Main());
    virtual ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // Makes a TCP stream socket; false (with the error) when it cannot.
    bool Create();
    // Resolves the host (name or dotted address) and connects, waiting on the
    // calling thread at most `timeout`. On success the watcher starts and the
    // connect event is posted. On failure the socket stays created but not
    // connected and GetLastError tells why (ETIMEDOUT for the time-out).
    bool Connect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout);
    // Bytes sent, or -1: GetLastError is kSocketWouldBlock when the socket's
    // buffer is full (a send event follows), another errno value otherwise.
    int Send(const void* buffer, int count);
    // Bytes received, 0 when the peer closed, or -1 as for Send. Re-enables
    // the receive event.
    int Receive(void* buffer, int count);
    // Stops the watcher and closes the descriptor; events still queued for
    // this socket are dropped. Raises no event.
    virtual void Close();

    bool IsOpen() const { return m_fd >= 0; }
    int GetLastError() const { return m_lastError; }

protected:
    // Event handlers, run on the owner's thread; error is 0 or an errno value.
    virtual void OnConnect(int error);
    virtual void OnReceive(int error);
    virtual void OnSend(int error);
    virtual void OnClose(int error);

private:
    class CWatcher;
    void OnEventMessage(CMessage& message);

    CMessageQueue& m_queue;
    int m_fd = -1;
    int m_lastError = 0;
    uint64_t m_generation = 0; // of the current connection's events
    std::unique_ptr<CMessageTarget> m_target;
    std::unique_ptr<CWatcher> m_watcher;
};

} // namespace talvorn

/*
 * Connects a non-blocking TCP socket and turns its readiness into messages on the owner's queue.
 * Connect waits for the handshake, then starts a watcher thread that polls the descriptor and
 * posts events stamped with the connection's generation. OnEventMessage compares that stamp with
 * the current one and calls the matching virtual handler, whose calls to Receive and Send arm the
 * watcher again. Socket and watcher share the descriptor, so the watcher is joined before the
 * descriptor is closed. Create has to come before Connect.
 */
#include "platform/AsyncSocket.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace talvorn {

namespace {

// One message number serves every socket event; wParam tells which SocketEvent it is.
constexpr unsigned kSocketEventMessage = kAppMessageBase + 0x700;

enum SocketEvent : unsigned { kEventConnect = 1, kEventReceive = 2, kEventSend = 3, kEventClose = 4 };

struct SocketEventInfo {
    uint64_t generation;
    int error;
};

// Folds both errno names for "would wait" into one value; other errors pass unchanged.
int TranslateError(int error) { return error == EAGAIN || error == EWOULDBLOCK ? kSocketWouldBlock : error; }

// Reading SO_ERROR also clears it in the kernel.
int PendingSocketError(int fd)
{
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

// Waits for a non-blocking connect to finish; 0 or the error.
int FinishConnect(int fd, std::chrono::milliseconds timeout)
{
    // Fixed once, so polls restarted after a signal share the same time limit instead of beginning
    // it anew.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return ETIMEDOUT;
        pollfd entry{fd, POLLOUT, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return errno;
        if (ready == 0) return ETIMEDOUT;
        // Becoming writable only says that the attempt has ended; SO_ERROR tells whether it
        // succeeded.
        return PendingSocketError(fd);
    }
}

} // namespace

// Watches the descriptor on its own thread and posts the enabled events to
// the owner's queue. The owner enables the events again through the arm
// calls; each wakes the watcher so it polls with the new set.
class CAsyncSocket::CWatcher {
public:
    CWatcher(int fd, CMessageTargetHandle target, uint64_t generation)
        : m_fd(fd), m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_target(target), m_generation(generation)
    {
        m_thread = std::thread([this] { Run(); });
    }

    // The flag is set before the wake-up, so the thread finds it when its endless poll returns.
    // The eventfd is closed only after the join, because the thread polls it until then. The
    // socket's descriptor stays open here: CAsyncSocket closes it.
    ~CWatcher()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        Wake();
        m_thread.join();
        if (m_wake >= 0) close(m_wake);
    }

    void ArmReceive()
    {
        {
            std::lock_guard lock(m_mutex);
            // Already armed means the watcher polls for this event already and needs no wake-up.
            if (m_readArmed) return;
            m_readArmed = true;
        }
        Wake();
    }

    void ArmSend()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_writeArmed) return;
            m_writeArmed = true;
        }
        Wake();
    }

private:
    // Wake-ups that pile up merge in the eventfd's counter. Nothing is lost by that, since Run
    // reads all the flags afresh on each pass.
    void Wake()
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
    }

    void Post(SocketEvent event, int error)
    {
        m_target.PostMessage(kSocketEventMessage, event, 0, MakePayload(SocketEventInfo{m_generation, error}));
    }

    void Run()
    {
        for (;;) {
            short events = 0;
            bool watchErrors;
            {
                std::lock_guard lock(m_mutex);
                if (m_stop) return;
                if (m_readArmed) events |= POLLIN | POLLRDHUP;
                if (m_writeArmed) events |= POLLOUT;
                watchErrors = !m_closeReported;
            }
            // poll skips an entry with a negative descriptor. With no events requested it still
            // reports POLLERR and POLLHUP, so a broken connection is noticed while nothing is
            // armed. Once the close is reported and nothing is armed, the descriptor is left out;
            // otherwise a lasting POLLHUP would make poll return at once, over and over.
            pollfd entries[2] = {{m_wake, POLLIN, 0}, {events != 0 || watchErrors ? m_fd : -1, events, 0}};
            if (poll(entries, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (entries[0].revents & POLLIN) {
                uint64_t count;
                // Resets the counter to zero; without this the eventfd would stay readable and the
                // loop would spin.
                [[maybe_unused]] const ssize_t read = ::read(m_wake, &count, sizeof count);
            }
            const short seen = entries[1].revents;
            if (seen == 0) continue;
            std::lock_guard lock(m_mutex);
            // A stop may have been requested while poll was returning; nothing is posted after it.
            if (m_stop) return;
            const bool failed = (seen & (POLLERR | POLLHUP)) != 0;
            // Errors and hang-ups count as readable too, so that the owner calls Receive and
            // learns of the end there.
            if (m_readArmed && (seen & (POLLIN | POLLRDHUP | POLLERR | POLLHUP))) {
                // Cleared under the same lock as the post. A handler that already runs and calls
                // ArmReceive waits for the lock, so its new arming cannot be overwritten.
                m_readArmed = false;
                Post(kEventReceive, 0);
            }
            if (m_writeArmed && (seen & (POLLOUT | POLLERR | POLLHUP))) {
                m_writeArmed = false;
                Post(kEventSend, failed ? PendingSocketError(m_fd) : 0);
            }
            // Reported once per watcher, as the error condition can persist through later polls.
            if (failed && !m_closeReported) {
                m_closeReported = true;
                Post(kEventClose, PendingSocketError(m_fd));
            }
        }
    }

    int m_fd;
    int m_wake;
    CMessageTargetHandle m_target;
    uint64_t m_generation;
    // Guards the four flags below, which both threads use.
    std::mutex m_mutex;
    bool m_stop = false;
    // Armed from the start, so the first data is announced without an earlier Receive.
    bool m_readArmed = true;
    bool m_writeArmed = false;
    bool m_closeReported = false;
    std::thread m_thread;
};

namespace {

// Delivers the watcher's messages to the socket that owns the target.
class CSocketEventTarget : public CMessageTarget {
public:
    CSocketEventTarget(CMessageQueue& queue, std::function<void(CMessage&)> deliver)
        : CMessageTarget(queue), m_deliver(std::move(deliver))
    { }

protected:
    void OnMessage(CMessage& message) override { m_deliver(message); }

private:
    std::function<void(CMessage&)> m_deliver;
};

// Numbers start at 1, leaving 0 for "no connection", and are shared by all sockets of the process.
uint64_t NextGeneration()
{
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

} // namespace

CAsyncSocket::CAsyncSocket(CMessageQueue& queue) : m_queue(queue) { }

CAsyncSocket::~CAsyncSocket()
{
    // Joined before the descriptor is closed, since the system may give a closed number to another
    // file while the watcher still polls it.
    m_watcher.reset();
    if (m_fd >= 0) ::close(m_fd);
}

bool CAsyncSocket::Create()
{
    // Not the override: a derived socket's close reports an end, and creating
    // begins one.
    CAsyncSocket::Close();
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        m_lastError = errno;
        return false;
    }
    return true;
}

bool CAsyncSocket::Connect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout)
{
    // Refuses a socket that was not created or is already connected; Close and Create come first
    // in the latter case.
    if (m_fd < 0 || m_watcher) {
        m_lastError = EBADF;
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    // Lookup failures have their own codes outside errno, so they are all reported as
    // EHOSTUNREACH.
    if (host.empty() || getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
        m_lastError = EHOSTUNREACH;
        return false;
    }
    int error = 0;
    // Only the first address found is tried.
    if (connect(m_fd, found->ai_addr, found->ai_addrlen) != 0) {
        error = errno == EINPROGRESS ? FinishConnect(m_fd, timeout) : errno;
    }
    freeaddrinfo(found);
    if (error != 0) {
        m_lastError = error;
        return false;
    }
    const int on = 1;
    // Sends small writes at once instead of holding them back to be merged.
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    // The target outlives Close and serves later connections too, which is why its messages need
    // the generation check.
    if (!m_target) {
        m_target =
            std::make_unique<CSocketEventTarget>(m_queue, [this](CMessage& message) { OnEventMessage(message); });
    }
    const uint64_t generation = NextGeneration();
    m_generation = generation;
    m_watcher = std::make_unique<CWatcher>(m_fd, m_target->GetHandle(), generation);
    m_target->PostMessage(kSocketEventMessage, kEventConnect, 0, MakePayload(SocketEventInfo{generation, 0}));
    return true;
}

int CAsyncSocket::Send(const void* buffer, int count)
{
    if (m_fd < 0) {
        m_lastError = ENOTCONN;
        return -1;
    }
    // Writing to a connection the peer has closed gives EPIPE here instead of a SIGPIPE, which
    // would by default end the process.
    const ssize_t sent = send(m_fd, buffer, static_cast<size_t>(count), MSG_NOSIGNAL);
    // May be less than count; the caller has to send the rest. A partial send arms no send event,
    // only a blocked one does.
    if (sent >= 0) return static_cast<int>(sent);
    m_lastError = TranslateError(errno);
    if (m_lastError == kSocketWouldBlock && m_watcher) m_watcher->ArmSend();
    return -1;
}

int CAsyncSocket::Receive(void* buffer, int count)
{
    if (m_fd < 0) {
        m_lastError = ENOTCONN;
        return -1;
    }
    const ssize_t received = recv(m_fd, buffer, static_cast<size_t>(count), 0);
    // Armed after the read, so data just taken is not announced again. Bytes left in the buffer
    // bring another event, as poll reports them for as long as they are there.
    if (m_watcher) m_watcher->ArmReceive();
    if (received >= 0) return static_cast<int>(received);
    m_lastError = TranslateError(errno);
    return -1;
}

void CAsyncSocket::Close()
{
    m_watcher.reset();
    // No event carries generation 0, so messages still in the queue no longer match.
    m_generation = 0;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void CAsyncSocket::OnEventMessage(CMessage& message)
{
    const auto* info = message.PayloadValue<SocketEventInfo>();
    // Events of an earlier connection, queued before it was closed, are stale.
    if (info == nullptr || info->generation != m_generation || m_fd < 0) return;
    switch (message.m_wParam) {
    case kEventConnect: OnConnect(info->error); break;
    case kEventReceive: OnReceive(info->error); break;
    case kEventSend: OnSend(info->error); break;
    case kEventClose: OnClose(info->error); break;
    default: break;
    }
}

// The defaults do nothing. A class that leaves OnReceive as it is must call Receive elsewhere, or
// no second receive event comes.
void CAsyncSocket::OnConnect(int) { }
void CAsyncSocket::OnReceive(int) { }
void CAsyncSocket::OnSend(int) { }
void CAsyncSocket::OnClose(int) { }

} // namespace talvorn

/*
 * Accepts clients on a loopback socket and hands each connection to the script, which plays the
 * server's part. Accepting and scripts share one thread, so a second client waits until the script
 * of the first returns. A read takes the length word, then the body, and lets CServerPacket::Parse
 * judge it; sound packets are recorded under the server's mutex, where the test thread can count
 * them. The keys change during the login, so AcceptLogin comes before any exchange of session
 * packets.
 */
#include "databases/online/tests/FakeGameServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace talvorn::testing {

using namespace std::chrono_literals;

// Takes over the descriptor, which Close or the destructor closes. The first packet of a client is
// expected under the initial key.
CFakeConnection::CFakeConnection(int fd, const COnlineSettings& settings, CFakeGameServer& server)
    : m_clientKey(settings.m_initialKey), m_fd(fd), m_settings(settings), m_server(server)
{
    const int on = 1;
    // Without this the system may hold back small writes and join them, and frames sent in pieces
    // would reach the client in fewer, larger ones.
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

CFakeConnection::~CFakeConnection() { Close(); }

void CFakeConnection::Close()
{
    if (m_fd >= 0) close(m_fd);
    // Marks the connection closed: a second Close does nothing, and reads and sends then report
    // failure.
    m_fd = -1;
}

// Fills the whole buffer or returns false. Bytes taken before a failure are gone for later reads,
// so the next read may start in the middle of a frame.
bool CFakeConnection::ReadExact(uint8_t* bytes, size_t count, std::chrono::steady_clock::time_point deadline)
{
    size_t got = 0;
    while (got < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || m_fd < 0) return false;
        pollfd entry{m_fd, POLLIN, 0};
        // A time-out and an interrupted wait both go round again; the check of the time left ends
        // the loop.
        if (poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = recv(m_fd, bytes + got, count - got, 0);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

std::optional<CServerPacket> CFakeConnection::ReadPacket(std::chrono::milliseconds timeout)
{
    // One deadline covers length word and body, so a client that sends slowly cannot stretch the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    uint8_t word[4];
    if (!ReadExact(word, 4, deadline)) return std::nullopt;
    // The top byte is widened on its own, because shifting it by 24 as an int would reach the sign
    // bit from 128 upwards.
    const uint32_t length = UnscrambleLengthWord(static_cast<uint32_t>(word[0] | word[1] << 8 | word[2] << 16) |
                                                     static_cast<uint32_t>(word[3]) << 24,
                                                 m_settings.m_framingKey);
    // Checked before the buffer is made, as a garbled length word can decode to nearly 4 GiB.
    if (length == 0 || length > kMaxFrameBodyLength) return std::nullopt;
    std::vector<uint8_t> body(length);
    if (!ReadExact(body.data(), length, deadline)) return std::nullopt;
    auto packet = CServerPacket::Parse(std::move(body), m_clientKey);
    if (packet) m_server.Record(*packet);
    return packet;
}

std::optional<CServerPacket> CFakeConnection::ReadPacketOfType(int16_t type, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        auto packet = ReadPacket(left);
        // A close or a bad frame ends the search too, not just a match. Skipped packets have been
        // recorded by ReadPacket all the same.
        if (!packet || packet->m_type == type) return packet;
    }
}

bool CFakeConnection::AcceptLogin(uint32_t sessionId, uint32_t sessionKey)
{
    const auto login = ReadPacket();
    if (!login || login->m_type != kMessageLogin) return false;
    m_clientKey = m_settings.m_loginKey;
    CServerPacket start(kMessageSessionStart);
    start.m_payload = CPayloadWriter().Word(sessionId).Word(0).Word(0).Word(sessionKey).m_bytes;
    // Sent while m_sessionKey and m_sessionId are still 0, so the message goes out under the login
    // key and with session id 0. Setting them earlier would scramble it with the very key it is
    // meant to deliver.
    Send(std::move(start));
    m_sessionId = sessionId;
    m_sessionKey = sessionKey;
    m_clientKey = sessionKey;
    return true;
}

// Works on its own copy, into which it stamps the session id. With a piece size of 10, a frame of
// 28 bytes leaves as 10, 10 and 8.
void CFakeConnection::Send(CServerPacket packet, size_t pieceSize)
{
    packet.m_sessionId = m_sessionId;
    // Before the session start the server answers with the login key.
    const uint32_t key = m_sessionKey != 0 ? m_sessionKey : m_settings.m_loginKey;
    const std::vector<uint8_t> frame = Frame(packet.Serialise(key));
    if (pieceSize == 0) {
        SendRaw(frame);
        return;
    }
    for (size_t at = 0; at < frame.size(); at += pieceSize) {
        const size_t end = std::min(frame.size(), at + pieceSize);
        SendRaw(std::vector<uint8_t>(frame.begin() + static_cast<std::ptrdiff_t>(at),
                                     frame.begin() + static_cast<std::ptrdiff_t>(end)));
        std::this_thread::sleep_for(1ms);
    }
}

bool CFakeConnection::SendRaw(const std::vector<uint8_t>& bytes)
{
    size_t sent = 0;
    while (m_fd >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL turns a send to a closed client into an error; otherwise SIGPIPE would end
        // the test program.
        const ssize_t n = send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return m_fd >= 0;
}

int CFakeConnection::FloodPings(int count, std::chrono::milliseconds limit)
{
    constexpr int kBurst = 64;
    const uint32_t key = m_sessionKey != 0 ? m_sessionKey : m_settings.m_loginKey;
    // One ping is serialised over and over, so all frames are alike: 24 bytes of header and 4 of
    // length word, 1792 bytes for a burst of 64. Equal sizes let the loop below count frames from
    // bytes.
    CServerPacket ping(kMessagePing);
    ping.m_sessionId = m_sessionId;
    std::vector<uint8_t> burst;
    for (int i = 0; i < kBurst; ++i) {
        const std::vector<uint8_t> frame = Frame(ping.Serialise(key));
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    const size_t frameSize = burst.size() / kBurst;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int sent = 0;
    // The count is checked between bursts only, so up to 63 pings more than asked can go out.
    while (sent < count && m_fd >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // Waits for room, so that a client that stops reading cannot hold the
        // flood past its limit.
        pollfd entry{m_fd, POLLOUT, 0};
        if (poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
        if (entry.revents & (POLLERR | POLLHUP)) break;
        const ssize_t n = send(m_fd, burst.data(), burst.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EAGAIN) continue;
        if (n <= 0) break;
        // A burst cut short still ends on a whole frame.
        const size_t frames = (static_cast<size_t>(n) + frameSize - 1) / frameSize;
        // If 100 bytes were taken, 4 frames of 28 bytes are begun, and the 12 bytes missing from
        // 112 follow through SendRaw, which may block.
        const auto end = burst.begin() + static_cast<std::ptrdiff_t>(frames * frameSize);
        if (!SendRaw(std::vector<uint8_t>(burst.begin() + n, end))) break;
        sent += static_cast<int>(frames);
    }
    return sent;
}

void CFakeConnection::HoldWithoutReading(const std::atomic<bool>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The limit keeps a flag that is never set from blocking the server thread, which Stop joins.
    while (!done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
}

void CFakeConnection::ShrinkReceiveBuffer()
{
    const int size = 4096;
    setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

std::vector<uint8_t> CFakeConnection::Frame(const std::vector<uint8_t>& body) const
{
    CPayloadWriter frame;
    frame.Word(ScrambleLengthWord(static_cast<uint32_t>(body.size()), m_settings.m_framingKey)).Bytes(body);
    return frame.m_bytes;
}

CFakeGameServer::CFakeGameServer(Script script, COnlineSettings settings)
    : m_script(std::move(script)), m_settings(std::move(settings))
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0, so the system picks a free one; getsockname reads it back.
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listener, 8);
    socklen_t length = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_settings.m_port = m_port;
    // Started last, since Run uses the listener and the settings with the final port.
    m_thread = std::thread([this] { Run(); });
}

CFakeGameServer::~CFakeGameServer()
{
    // The thread polls the listener, so it has to end before the descriptor is closed.
    Stop();
    close(m_listener);
}

void CFakeGameServer::Stop()
{
    m_stop = true;
    // A running script is not interrupted. The joinable check lets the destructor call this again
    // after a test has.
    if (m_thread.joinable()) m_thread.join();
}

COnlineSettings CFakeGameServer::ClientSettings() const
{
    COnlineSettings settings = m_settings;
    settings.m_host = L"127.0.0.1";
    settings.m_url = L"http://127.0.0.1/";
    return settings;
}

std::vector<CServerPacket> CFakeGameServer::ReceivedPackets() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

void CFakeGameServer::Record(const CServerPacket& packet)
{
    std::lock_guard lock(m_mutex);
    m_received.push_back(packet);
}

void CFakeGameServer::Run()
{
    while (!m_stop) {
        pollfd entry{m_listener, POLLIN, 0};
        // The short wait lets the loop notice m_stop within about 20 ms when no client comes.
        if (poll(&entry, 1, 20) <= 0) continue;
        const int fd = accept(m_listener, nullptr, nullptr);
        if (fd < 0) continue;
        CFakeConnection connection(fd, m_settings, *this);
        // Counted before the script runs, with the first connection as index 0. The connection
        // closes when this pass of the loop ends.
        const int index = m_connections++;
        if (m_script) m_script(connection, index);
    }
}

int CFakeGameServer::CountReceived(int16_t type) const
{
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (const CServerPacket& packet : m_received)
        count += packet.m_type == type ? 1 : 0;
    return count;
}

CPayloadWriter& CPayloadWriter::Word(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
}

CPayloadWriter& CPayloadWriter::Wide(uint64_t value)
{
    Word(static_cast<uint32_t>(value));
    return Word(static_cast<uint32_t>(value >> 32));
}

CPayloadWriter& CPayloadWriter::Byte(uint8_t value)
{
    m_bytes.push_back(value);
    return *this;
}

CPayloadWriter& CPayloadWriter::Bytes(const std::vector<uint8_t>& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

CPayloadWriter& CPayloadWriter::Block(const std::vector<uint8_t>& content)
{
    Word(static_cast<uint32_t>(content.size()));
    return Bytes(content);
}

} // namespace talvorn::testing

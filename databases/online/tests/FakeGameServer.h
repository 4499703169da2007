#pragma once
// A scripted online server for tests: listens on 127.0.0.1 with an ephemeral
// port and runs a script for every connection on its own thread. The script
// reads the client's packets and answers as the test wants: sound replies,
// frames split into small pieces, garbage, oversize length words, silence or
// an early close. It speaks the protocol with the client's own tables, so
// both sides always agree.

#include "databases/online/OnlineSettings.h"
#include "databases/online/ServerPacket.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace talvorn::testing {

class CFakeGameServer;

class CFakeConnection {
public:
    CFakeConnection(int fd, const COnlineSettings& settings, CFakeGameServer& server);
    ~CFakeConnection();

    // The next packet, unscrambled with the key the client uses now; nothing
    // on a close, a bad frame or after `timeout`.
    std::optional<CServerPacket> ReadPacket(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Reads packets until one of `type` arrives (others are skipped).
    std::optional<CServerPacket> ReadPacketOfType(int16_t type,
                                                  std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Reads the login, answers with the session start and switches keys.
    bool AcceptLogin(uint32_t sessionId = 4711, uint32_t sessionKey = 0x5EC2E7u);
    // Sends a packet with the current key; with pieceSize, in pieces of that
    // many bytes with a pause between them.
    void Send(CServerPacket packet, size_t pieceSize = 0);
    // False once the client is gone.
    bool SendRaw(const std::vector<uint8_t>& bytes);
    // Sends pings in bursts, reading nothing, until `count` went out, `limit`
    // has passed or the client is gone; returns how many went out.
    int FloodPings(int count, std::chrono::milliseconds limit);
    // Reads nothing until `done` is set or `limit` has passed.
    void HoldWithoutReading(const std::atomic<bool>& done, std::chrono::milliseconds limit);
    // Makes the client's frames pile up sooner when nothing is read.
    void ShrinkReceiveBuffer();
    // A frame around any body (the length word scrambled as usual).
    std::vector<uint8_t> Frame(const std::vector<uint8_t>& body) const;
    void Close();

    uint32_t m_clientKey; // what the client scrambles with now
    uint32_t m_sessionKey = 0;
    uint32_t m_sessionId = 0;

private:
    bool ReadExact(uint8_t* bytes, size_t count, std::chrono::steady_clock::time_point deadline);

    int m_fd;
    COnlineSettings m_settings;
    CFakeGameServer& m_server;
};

class CFakeGameServer {
public:
    using Script = std::function<void(CFakeConnection& connection, int index)>;

    explicit CFakeGameServer(Script script, COnlineSettings settings = {});
    ~CFakeGameServer();

    // Stops accepting and waits until the running script has ended.
    void Stop();
    uint16_t GetPort() const { return m_port; }
    // Settings of a client that talks to this server.
    COnlineSettings ClientSettings() const;
    int GetConnectionCount() const { return m_connections.load(); }
    // Every packet the scripts read, in order (a copy).
    std::vector<CServerPacket> ReceivedPackets() const;
    void Record(const CServerPacket& packet);
    // Packets of that type read so far.
    int CountReceived(int16_t type) const;

private:
    void Run();

    Script m_script;
    COnlineSettings m_settings;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::vector<CServerPacket> m_received;
    std::thread m_thread;
};

// Little-endian payload building for scripted replies.
class CPayloadWriter {
public:
    CPayloadWriter& Word(uint32_t value);
    CPayloadWriter& Wide(uint64_t value);
    CPayloadWriter& Byte(uint8_t value);
    CPayloadWriter& Bytes(const std::vector<uint8_t>& bytes);
    // A sized block: its length, then the content.
    CPayloadWriter& Block(const std::vector<uint8_t>& content);
    std::vector<uint8_t> m_bytes;
};

} // namespace talvorn::testing

/*
 * Drives sockets, queue timers and a few system queries against the real kernel, with a loopback
 * listener as the peer. The fixture's client delivers its events through a CMessageQueue, so
 * nothing reaches CRecordingSocket until a test pumps that queue, and the tests use this to check
 * both what arrives and what must not arrive before pumping or after Close. PumpUntil bounds the
 * wait for an expected event, while fixed short pumps give unwanted events a chance to show.
 */
#include "platform/AsyncSocket.h"
#include "platform/ConnectionManager.h"
#include "platform/Guid.h"
#include "platform/QueueTimer.h"
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

using namespace talvorn;

namespace {

using namespace std::chrono_literals;

// A listening loopback socket on an ephemeral port.
class CListener {
public:
    CListener()
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 from the zeroed address lets the kernel pick a free port, which getsockname then
        // reads back.
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_fd, 4);
        socklen_t length = sizeof address;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~CListener() { close(m_fd); }
    // The next connection; -1 (and a failure) when none came within 30 s.
    int Accept()
    {
        // Polling first bounds the wait: accept alone would block for ever if the client never
        // connected.
        pollfd incoming{m_fd, POLLIN, 0};
        if (poll(&incoming, 1, 30000) != 1) {
            ADD_FAILURE() << "no connection came to the listener within 30 s";
            return -1;
        }
        return accept(m_fd, nullptr, nullptr);
    }
    uint16_t Port() const { return m_port; }

private:
    int m_fd;
    uint16_t m_port;
};

class CRecordingSocket : public CAsyncSocket {
public:
    explicit CRecordingSocket(CMessageQueue& queue) : CAsyncSocket(queue) { }
    std::vector<std::string> m_events;
    std::string m_received;
    bool m_peerClosed = false;

protected:
    void OnConnect(int error) override { m_events.push_back("connect " + std::to_string(error)); }
    void OnReceive(int) override
    {
        // With three bytes per event the 28-byte text needs at least ten reads, so it completes
        // only if OnReceive comes again while data is left.
        char buffer[3];
        const int got = Receive(buffer, sizeof buffer);
        if (got > 0) m_received.append(buffer, static_cast<size_t>(got));
        if (got == 0) m_peerClosed = true;
    }
    void OnSend(int error) override { m_events.push_back("send " + std::to_string(error)); }
};

template <class Predicate>
bool PumpUntil(CMessageQueue& queue, Predicate done)
{
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        queue.WaitAndPump(20ms);
    }
    return true;
}

class AsyncSocket : public ::testing::Test {
protected:
    // Connects the client to the listener; the server side's descriptor.
    int ConnectClient()
    {
        EXPECT_TRUE(client.Create());
        EXPECT_TRUE(client.Connect("127.0.0.1", listener.Port(), 2s));
        return listener.Accept();
    }

    // Members are destroyed in reverse order, so the client goes while the queue it was given
    // still exists.
    CMessageQueue queue;
    CListener listener;
    CRecordingSocket client{queue};
};

TEST_F(AsyncSocket, EventsRunOnThePumpingThreadAndReceiveReassemblesSmallReads)
{
    const int server = ConnectClient();
    ASSERT_GE(server, 0);
    EXPECT_TRUE(client.m_events.empty()) << "no event runs before the owner pumps";

    const std::string text = "a frame longer than one read";
    ASSERT_EQ(write(server, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ASSERT_TRUE(PumpUntil(queue, [&] { return client.m_received.size() == text.size(); }));
    EXPECT_EQ(client.m_received, text);
    EXPECT_EQ(client.m_events.front(), "connect 0");

    close(server);
    EXPECT_TRUE(PumpUntil(queue, [&] { return client.m_peerClosed; }));
}

TEST_F(AsyncSocket, SendThatWouldBlockPostsASendEventOnceThePeerReads)
{
    const int server = ConnectClient();
    std::vector<char> block(1 << 16, 'x');
    size_t queued = 0;
    // The server reads nothing yet, so the kernel's buffers fill until Send cannot take more.
    while (client.Send(block.data(), static_cast<int>(block.size())) > 0)
        queued += block.size();
    EXPECT_EQ(client.GetLastError(), kSocketWouldBlock);
    std::vector<char> sink(1 << 16);
    // Each check also drains the server side, which makes room for the client; MSG_DONTWAIT keeps
    // an empty socket from stalling the pump.
    ASSERT_TRUE(PumpUntil(queue, [&] {
        (void)recv(server, sink.data(), sink.size(), MSG_DONTWAIT);
        return !client.m_events.empty() && client.m_events.back() == "send 0";
    }));
    close(server);
}

TEST_F(AsyncSocket, ConnectToAClosedPortFailsWithTheError)
{
    // The kernel has just given out this port and its listener is closed again, so nobody answers
    // there and the connection is refused.
    uint16_t port;
    {
        CListener closed;
        port = closed.Port();
    }
    ASSERT_TRUE(client.Create());
    EXPECT_FALSE(client.Connect("127.0.0.1", port, 2s));
    EXPECT_EQ(client.GetLastError(), ECONNREFUSED);
    EXPECT_FALSE(client.Connect("", port, 2s));
}

TEST_F(AsyncSocket, CloseDropsEventsAlreadyQueued)
{
    const int server = ConnectClient();
    // ConnectClient does not pump, so the connect event is still waiting when Close runs.
    client.Close();
    close(server);
    queue.WaitAndPump(50ms);
    EXPECT_TRUE(client.m_events.empty());
}

TEST(QueueTimer, FiresOnceOnTheQueueAndNotAfterStopOrRestart)
{
    CMessageQueue queue;
    int fired = 0;
    CQueueTimer timer(queue, [&] { ++fired; });
    timer.Start(10ms);
    ASSERT_TRUE(PumpUntil(queue, [&] { return fired == 1; }));
    EXPECT_FALSE(timer.IsRunning());

    timer.Start(10ms);
    std::this_thread::sleep_for(40ms); // expiry posted, not yet delivered
    timer.Stop();
    queue.WaitAndPump(20ms);
    // The 10 s run cannot expire within the 50 ms pump, so a second firing could only come from
    // the stopped run's leftover expiry.
    timer.Start(10s);
    queue.WaitAndPump(50ms);
    EXPECT_EQ(fired, 1);
}

TEST(SystemFacts, GuidsAreRandomVersionFourAndReleaseTextsParse)
{
    const CGuid first = CreateGuid();
    const CGuid second = CreateGuid();
    EXPECT_NE(first, second);
    // In byte 6 the high four bits hold the version, 4; in byte 8 the top two bits hold the
    // variant, binary 10, which reads as 2.
    EXPECT_EQ(first[6] >> 4, 4);
    EXPECT_EQ(first[8] >> 6, 2);

    struct Case {
        const char* text;
        uint32_t major, minor;
    } cases[] = {{"6.1.0-13-amd64", 6, 1}, {"5", 5, 0}, {"", 0, 0}, {"x.y", 0, 0}, {"4.19", 4, 19}};
    for (const Case& c : cases) {
        const CSystemVersion version = ParseSystemRelease(c.text);
        EXPECT_EQ(version.m_major, c.major) << c.text;
        EXPECT_EQ(version.m_minor, c.minor) << c.text;
    }
    EXPECT_GT(GetPhysicalMemoryBytes(), 0u);

    NetworkConnectionHandle handle = 0;
    // Names under .invalid never resolve, so success here does not mean that the host was reached.
    EXPECT_TRUE(EstablishNetworkConnection(handle, L"http://example.invalid/"));
    EXPECT_NE(handle, 0u);
    ReleaseNetworkConnection(handle);
    EXPECT_EQ(handle, 0u);
}

} // namespace

#include "platform/SingleInstance.h"
#include "platform/Utf8.h"
#include "platform/tests/OtherUserChild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace talvorn;

namespace {

struct TempFolder {
    TempFolder()
    {
        char pattern[] = "/tmp/talvorn-instance-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string path;
};

// A raw Unix socket address of the instance socket in the folder.
sockaddr_un InstanceSocketAddress(const std::string& folder)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = folder + "/ZN3STARTUP.sock";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

struct Received {
    std::mutex mutex;
    std::vector<std::wstring> names;
    void Add(std::wstring name)
    {
        std::lock_guard guard(mutex);
        names.push_back(std::move(name));
    }
    std::vector<std::wstring> Get()
    {
        std::lock_guard guard(mutex);
        return names;
    }
    // The receiver runs once the sender has confirmed and gone: true once
    // the name came, false after a time-out.
    bool AwaitName(const std::wstring& name)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            const std::vector<std::wstring> now = Get();
            if (std::find(now.begin(), now.end(), name) != now.end()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

// A first instance listening in a folder of its own; what it received.
class ListeningInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::wstring error;
        first = CSingleInstance::Acquire(folder, error);
        ASSERT_TRUE(first && first->IsFirst()) << WideToUtf8(error);
        ASSERT_TRUE(first->StartListening([this](std::wstring name) { received.Add(std::move(name)); }, error));
    }

    TempFolder temp;
    const std::wstring folder = Utf8ToWide(temp.path);
    Received received;
    std::unique_ptr<CSingleInstance> first;
};

TEST_F(ListeningInstance, ASecondProcessHandsItsFileToTheFirstAndEnds)
{

    // The second start is a process of its own: this one has the listening
    // thread.
    testsupport::CTestChild second(
        "a second start", testsupport::ChildProgram{{TALVORN_HAND_OVER_PROGRAM, temp.path, "/home/a \u00e4.pgn"}});
    EXPECT_EQ(second.Finish(), 0);
    EXPECT_TRUE(received.AwaitName(L"/home/a \u00e4.pgn"));
    EXPECT_EQ(received.Get(), (std::vector<std::wstring>{L"/home/a \u00e4.pgn"}));
}

// A second start that gives up before the first answers (the first was
// stopped or busy) opens the file itself; the first drops the name when it
// gets to it, so the file is never open in both. Only a sender that saw the
// first's 'Y' and confirmed it hands the file over; a sender of an earlier
// version, which confirms nothing, still does.
TEST_F(ListeningInstance, AHandOverItsSenderGaveUpOnIsDropped)
{

    enum class Sender { GaveUpBeforeTheAnswer, GaveUpAtTheAnswer, Confirmed, EarlierVersion };
    const struct {
        Sender sender;
        bool taken;
    } cases[] = {{Sender::GaveUpBeforeTheAnswer, false},
                 {Sender::GaveUpAtTheAnswer, false},
                 {Sender::Confirmed, true},
                 {Sender::EarlierVersion, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.sender));
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const timeval patience{30, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        const sockaddr_un address = InstanceSocketAddress(temp.path);
        ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        const std::string name = "/home/game.pgn";
        const uint32_t word =
            static_cast<uint32_t>(name.size()) | (c.sender == Sender::EarlierVersion ? 0 : kConfirmedHandOver);
        const unsigned char header[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                                         static_cast<unsigned char>(word >> 16),
                                         static_cast<unsigned char>(word >> 24)};
        ASSERT_EQ(send(fd, header, 4, 0), 4);
        ASSERT_EQ(send(fd, name.data(), name.size(), 0), static_cast<ssize_t>(name.size()));
        if (c.sender != Sender::GaveUpBeforeTheAnswer) {
            char answer = 0;
            EXPECT_EQ(recv(fd, &answer, 1, 0), 1);
            EXPECT_EQ(answer, 'Y');
        }
        if (c.sender == Sender::Confirmed) {
            EXPECT_EQ(send(fd, "C", 1, 0), 1);
        }
        close(fd);
        // The first serves one start after the other: once the next one is
        // taken, this one was settled.
        ASSERT_TRUE(CSingleInstance::HandOverFile(folder, L"/home/next.pgn"));
        ASSERT_TRUE(received.AwaitName(L"/home/next.pgn")) << "the next hand-over was not taken";
        const std::vector<std::wstring> expected = c.taken
            ? std::vector<std::wstring>{L"/home/game.pgn", L"/home/next.pgn"}
            : std::vector<std::wstring>{L"/home/next.pgn"};
        EXPECT_EQ(received.Get(), expected);
        std::lock_guard guard(received.mutex);
        received.names.clear();
    }
}

// A running instance that does not answer (stopped: its socket takes the
// connection, nobody reads it) is given up on within the time-out.
TEST(SingleInstance, ASecondStartGivesUpOnAFirstThatDoesNotAnswer)
{
    TempFolder temp;
    const std::wstring folder = Utf8ToWide(temp.path);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = InstanceSocketAddress(temp.path);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(CSingleInstance::HandOverFile(folder, L"/home/game.pgn", std::chrono::milliseconds(200)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "it waited on";
    close(listener);
}

TEST_F(ListeningInstance, NamesOver4KiBAreRefusedOnBothSides)
{

    EXPECT_FALSE(CSingleInstance::HandOverFile(folder, std::wstring(4097, L'x')));
    EXPECT_TRUE(CSingleInstance::HandOverFile(folder, std::wstring(4096, L'x')));

    // A peer that announces more than 4 KiB is answered 'N' before it sends.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const timeval patience{30, 0}; // the answer's read fails, not hangs, when none comes
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    const sockaddr_un address = InstanceSocketAddress(temp.path);
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const unsigned char header[4] = {0x01, 0x20, 0, 0}; // 8193 bytes
    ASSERT_EQ(send(fd, header, 4, 0), 4);
    char answer = 0;
    EXPECT_EQ(recv(fd, &answer, 1, 0), 1);
    EXPECT_EQ(answer, 'N');
    close(fd);
    EXPECT_EQ(received.Get().size(), 1u);
}

TEST(SingleInstance, FolderIsPrivateAndAStaleSocketIsReplaced)
{
    TempFolder temp;
    const std::string runtime = temp.path + "/run";
    mkdir(runtime.c_str(), 0700);
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::wstring error;
    const std::wstring folder = CSingleInstance::RuntimeFolder(error);
    EXPECT_EQ(WideToUtf8(folder), runtime + "/talvorn");
    struct stat info { };
    ASSERT_EQ(stat((runtime + "/talvorn").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder others may enter is not used (the /tmp fallback is taken).
    chmod((runtime + "/talvorn").c_str(), 0755);
    EXPECT_NE(WideToUtf8(CSingleInstance::RuntimeFolder(error)), runtime + "/talvorn");
    if (saved)
        setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");

    // A socket file left behind by a crashed instance.
    const std::wstring own = Utf8ToWide(temp.path);
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = InstanceSocketAddress(temp.path);
    ASSERT_EQ(bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(stale);
    auto first = CSingleInstance::Acquire(own, error);
    ASSERT_TRUE(first && first->IsFirst());
    Received received;
    ASSERT_TRUE(first->StartListening([&](std::wstring name) { received.Add(std::move(name)); }, error));
    EXPECT_TRUE(CSingleInstance::HandOverFile(own, L"b.pgn"));

    // Without a running first instance nothing is handed over.
    first.reset();
    EXPECT_FALSE(CSingleInstance::HandOverFile(own, L"c.pgn"));
    auto again = CSingleInstance::Acquire(own, error);
    EXPECT_TRUE(again && again->IsFirst());
}

} // namespace

namespace {

// Without XDG_RUNTIME_DIR, a /tmp/talvorn-<uid> another user took: the
// user's own data folder keeps one instance, and the next start finds it.
TEST(SingleInstanceFallback, ATakenTmpFolderFallsBackToTheUsersDataFolder)
{
    if (!testsupport::COtherUserChild::Possible()) GTEST_SKIP() << "only root takes a folder name of another user";
    TempFolder temp;
    const uid_t user = testsupport::kNamelessUser;
    const std::string taken = "/tmp/talvorn-" + std::to_string(user);
    std::filesystem::remove_all(taken);
    ASSERT_EQ(mkdir(taken.c_str(), 0777), 0);
    chmod(taken.c_str(), 0777);
    chmod(temp.path.c_str(), 0777);
    testsupport::COtherUserChild child(user, user, 022, [&](testsupport::CTestChild&) {
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("XDG_DATA_HOME");
        setenv("HOME", temp.path.c_str(), 1);
        std::wstring error;
        const std::wstring folder = CSingleInstance::RuntimeFolder(error);
        if (WideToUtf8(folder) != temp.path + "/.local/share/talvorn/instance" || !error.empty()) return 1;
        const auto first = CSingleInstance::Acquire(folder, error);
        const auto second = CSingleInstance::Acquire(CSingleInstance::RuntimeFolder(error), error);
        return first && first->IsFirst() && second && !second->IsFirst() ? 0 : 2;
    });
    EXPECT_EQ(child.Finish(), 0);
    std::filesystem::remove_all(taken);
}

} // namespace

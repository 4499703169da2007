#include "platform/SingleInstance.h"
#include "platform/Utf8.h"
#include "platform/tests/OtherUserChild.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sys/socket.h>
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
};

TEST(SingleInstance, ASecondProcessHandsItsFileToTheFirstAndEnds)
{
    TempFolder temp;
    const std::wstring folder = Utf8ToWide(temp.path);
    std::wstring error;
    auto first = CSingleInstance::Acquire(folder, error);
    ASSERT_TRUE(first && first->IsFirst()) << WideToUtf8(error);
    Received received;
    ASSERT_TRUE(first->StartListening([&](std::wstring name) { received.Add(std::move(name)); }, error));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::wstring childError;
        auto second = CSingleInstance::Acquire(folder, childError);
        const bool handed =
            second && !second->IsFirst() && CSingleInstance::HandOverFile(folder, L"/home/a \u00e4.pgn");
        _exit(handed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(received.Get(), (std::vector<std::wstring>{L"/home/a \u00e4.pgn"}));
}

TEST(SingleInstance, NamesOver4KiBAreRefusedOnBothSides)
{
    TempFolder temp;
    const std::wstring folder = Utf8ToWide(temp.path);
    std::wstring error;
    auto first = CSingleInstance::Acquire(folder, error);
    ASSERT_TRUE(first);
    Received received;
    ASSERT_TRUE(first->StartListening([&](std::wstring name) { received.Add(std::move(name)); }, error));

    EXPECT_FALSE(CSingleInstance::HandOverFile(folder, std::wstring(4097, L'x')));
    EXPECT_TRUE(CSingleInstance::HandOverFile(folder, std::wstring(4096, L'x')));

    // A peer that announces more than 4 KiB is answered 'N' before it sends.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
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
    testsupport::COtherUserChild child(user, user, 022, [&](testsupport::COtherUserChild&) {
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

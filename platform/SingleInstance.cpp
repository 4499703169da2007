/*
 * Keeps one instance per folder and lets a later start hand it a file name. Acquire tries for a
 * lock file; its holder calls StartListening, whose thread serves clients on a Unix socket one at
 * a time, while a start without the lock can call HandOverFile. A name travels as a four-byte word
 * of length and flag, then UTF-8 bytes; the listener answers 'Y' or 'N' and the sender confirms
 * with 'C'. The receiver runs on the listening thread, so it must be fit to be called there.
 */
#include "platform/SingleInstance.h"

#include "platform/ProgramFolder.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace talvorn {

namespace {

constexpr const char* kLockName = "/ZN3STARTUP.lock";
constexpr const char* kSocketName = "/ZN3STARTUP.sock";

std::wstring ErrnoText(const std::string& what, const std::string& path)
{
    // Reads errno itself, so it has to be called before anything else can change it.
    return Utf8ToWide(what + " " + path + ": " + std::strerror(errno));
}

// Makes the folder 0700 when missing; accepts it only when it is a folder
// owned by us that nobody else may enter or change.
bool EnsurePrivateFolder(const std::string& path, std::wstring& error)
{
    // An existing name is no success yet; the checks below decide whether it will do.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error = ErrnoText("cannot make", path);
        return false;
    }
    struct stat info { };
    // With lstat a symbolic link shows as a link, so it fails the folder test even when it leads
    // to a good folder.
    if (lstat(path.c_str(), &info) != 0) {
        error = ErrnoText("cannot examine", path);
        return false;
    }
    // 077 covers all bits of group and others: 0700 passes, 0750 does not.
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
        error = Utf8ToWide(path + " is not a private folder of this user");
        return false;
    }
    return true;
}

bool SocketAddress(const std::wstring& folder, sockaddr_un& address)
{
    const std::string path = WideToUtf8(folder) + kSocketName;
    // The terminating zero must fit too: where sun_path has 108 bytes, as on Linux, the path may
    // have 107.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void SetTimeouts(int fd, std::chrono::milliseconds timeout)
{
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    // The remainder becomes microseconds: 1500 ms is 1 s and 500000 us. A total of 0 would mean
    // waiting without limit.
    tv.tv_usec = static_cast<suseconds_t>(timeout.count() % 1000 * 1000);
    // The limits hold for each single call, not for the whole exchange.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool SendAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // May take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished peer into
        // an error return instead of a SIGPIPE, which would by default end the process.
        const ssize_t sent = send(fd, p, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        p += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

bool ReceiveAll(int fd, void* data, size_t size)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = recv(fd, p, size, 0);
        if (got < 0 && errno == EINTR) continue;
        // 0 means the peer closed early and a timeout arrives as -1; either way the message is
        // incomplete.
        if (got <= 0) return false;
        p += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

} // namespace

std::wstring CSingleInstance::RuntimeFolder(std::wstring& error)
{
    std::string path;
    // A relative value is ignored, since it would name a different folder for each working
    // directory.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
        path = std::string(runtime) + "/talvorn";
        if (EnsurePrivateFolder(path, error)) return Utf8ToWide(path);
    }
    error.clear();
    path = "/tmp/talvorn-" + std::to_string(getuid());
    if (EnsurePrivateFolder(path, error)) return Utf8ToWide(path);
    // Another user may have taken that name: the user's own data folder
    // keeps one instance all the same.
    const std::string dataFolder = WideToUtf8(GetUserDataFolder());
    std::error_code ignored;
    // A failure here needs no report of its own: making the folder below it then fails and sets
    // error.
    std::filesystem::create_directories(dataFolder, ignored);
    // Kept because the next check may overwrite error, and the notice below tells why /tmp was not
    // used.
    std::wstring refused = error;
    path = dataFolder + "/instance";
    if (!EnsurePrivateFolder(path, error)) return {};
    std::fprintf(stderr, "talvorn: %s; the instance check uses %s\n", WideToUtf8(refused).c_str(), path.c_str());
    error.clear();
    return Utf8ToWide(path);
}

// Has three outcomes: null with error set when the lock file cannot be opened, an instance without
// a lock descriptor when the lock is not obtained, and an instance that holds the lock.
std::unique_ptr<CSingleInstance> CSingleInstance::Acquire(const std::wstring& folder, std::wstring& error)
{
    std::unique_ptr<CSingleInstance> instance(new CSingleInstance(folder));
    const std::string lockPath = WideToUtf8(folder) + kLockName;
    // O_CLOEXEC keeps the descriptor out of programs started from here, which would otherwise hold
    // the lock after this one ends.
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = ErrnoText("cannot open", lockPath);
        return nullptr;
    }
    // The kernel drops the lock when its holder dies, so a lock file left by a crash blocks
    // nobody.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd); // another instance holds it
        return instance;
    }
    instance->m_lockFd = fd;
    return instance;
}

CSingleInstance::~CSingleInstance()
{
    m_stopping = true;
    // Wakes the thread out of accept4. The descriptor is closed only after the join, so the thread
    // cannot use a number that has been given to another file. The join also waits for a receiver
    // still at work.
    if (m_listenFd >= 0) shutdown(m_listenFd, SHUT_RDWR);
    if (m_thread.joinable()) m_thread.join();
    if (m_listenFd >= 0) {
        close(m_listenFd);
        sockaddr_un address{};
        // Removed while the lock is still held; later, this could delete the socket of the next
        // first instance.
        if (SocketAddress(m_folder, address)) unlink(address.sun_path);
    }
    if (m_lockFd >= 0) close(m_lockFd);
}

bool CSingleInstance::StartListening(Receiver receiver, std::wstring& error)
{
    if (!IsFirst() || m_listenFd >= 0) return false;
    sockaddr_un address{};
    if (!SocketAddress(m_folder, address)) {
        error = L"socket path too long: " + m_folder;
        return false;
    }
    // We hold the lock, so a socket file there is one a crashed instance left.
    unlink(address.sun_path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
        // The message is built before close, which could change errno.
        error = ErrnoText("cannot listen on", address.sun_path);
        if (fd >= 0) close(fd);
        return false;
    }
    chmod(address.sun_path, 0600);
    // Descriptor and receiver are stored before the thread starts, because it reads both without a
    // lock.
    m_listenFd = fd;
    m_receiver = std::move(receiver);
    m_thread = std::thread([this] { Listen(); });
    return true;
}

void CSingleInstance::Listen()
{
    while (!m_stopping) {
        const int client = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            // An interruption or a client that gave up is passed over; any other error, such as
            // the one after shutdown, ends the thread.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        Serve(client);
        close(client);
    }
}

void CSingleInstance::Serve(int client)
{
    // Clients are served in turn, so without a limit a silent one would block all that follow.
    SetTimeouts(client, std::chrono::seconds(2));
    ucred peer{};
    socklen_t length = sizeof peer;
    const char refuse = 'N';
    // The kernel supplies the peer's user, so the client cannot claim another one.
    if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != getuid()) {
        SendAll(client, &refuse, 1);
        return;
    }
    unsigned char header[4];
    if (!ReceiveAll(client, header, sizeof header)) return;
    // Lowest byte first: 5, 1, 0, 0 is 261. The top byte is widened before the shift because 128
    // or more, moved up 24 bits, does not fit an int.
    const uint32_t word = header[0] | header[1] << 8 | header[2] << 16 | static_cast<uint32_t>(header[3]) << 24;
    const bool confirmed = (word & kConfirmedHandOver) != 0;
    const uint32_t size = word & ~kConfirmedHandOver;
    // Checked before the string is allocated, so the header cannot ask for more than the limit.
    if (size == 0 || size > kMaxHandOverBytes) {
        SendAll(client, &refuse, 1);
        return;
    }
    std::string name(size, '\0');
    if (!ReceiveAll(client, name.data(), size)) return;
    // Cuts at the first zero byte; without one, find gives npos and the whole name stays.
    name = name.substr(0, name.find('\0'));
    const char accept = 'Y';
    if (confirmed) {
        // The sender may have given up while this instance did not answer
        // (stopped, or busy): then it opened the file itself, and its 'C'
        // never comes.
        char commit = 0;
        if (!SendAll(client, &accept, 1) || !ReceiveAll(client, &commit, 1) || commit != 'C') {
            std::fprintf(stderr, "talvorn: a second start gave up handing over %s; it opened the file itself\n",
                         name.c_str());
            return;
        }
        // The sender waits for nothing after its 'C', so a slow receiver cannot run into its
        // timeout.
        if (m_receiver) m_receiver(Utf8ToWide(name));
        return;
    }
    // A sender of an earlier version, which sends no 'C'.
    if (m_receiver) m_receiver(Utf8ToWide(name));
    // Here the answer follows the receiver, so the sender waits until that has returned.
    SendAll(client, &accept, 1);
}

bool CSingleInstance::HandOverFile(const std::wstring& folder, const std::wstring& name,
                                   std::chrono::milliseconds timeout)
{
    const std::string bytes = WideToUtf8(name);
    // The same limits as in Serve, tested before any connection is made.
    if (bytes.empty() || bytes.size() > kMaxHandOverBytes) return false;
    sockaddr_un address{};
    if (!SocketAddress(folder, address)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Set before connect, because on Linux the send limit also bounds the wait for a full queue.
    SetTimeouts(fd, timeout);
    bool handed = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const uint32_t word = static_cast<uint32_t>(bytes.size()) | kConfirmedHandOver;
        const unsigned char header[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                                         static_cast<unsigned char>(word >> 16),
                                         static_cast<unsigned char>(word >> 24)};
        char answer = 0;
        const char commit = 'C';
        // Without the first's 'Y' in time no 'C' is sent: the first drops
        // the name when it gets to it, and this start opens the file.
        handed = SendAll(fd, header, 4) && SendAll(fd, bytes.data(), bytes.size()) && ReceiveAll(fd, &answer, 1) &&
            answer == 'Y' && SendAll(fd, &commit, 1);
    }
    close(fd);
    // True says that 'C' was sent, not that the receiver has finished with the file.
    return handed;
}

} // namespace talvorn

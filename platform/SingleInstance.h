#pragma once
// The single-instance object: the first program instance holds a lock file
// (flock) and listens on a Unix socket beside it in a folder only the user
// can enter: $XDG_RUNTIME_DIR/talvorn, else /tmp/talvorn-<uid>, else (that
// name taken by another user) "instance" in the user's data folder; each
// made with mode 0700 and refused unless it is ours and not open to others. A later
// instance hands the file named on its command line to the first and, when
// the first confirms, ends.
//
// Protocol: the second instance sends a 32-bit little-endian byte count and
// the name in UTF-8 (at most 4 KiB); the first answers one byte, 'Y' when it
// takes the name, 'N' when it refuses it. When the count has its top bit set
// the hand-over is confirmed: after 'Y' the second sends 'C', and the first
// opens the name only then. A second start that gave up waiting (the first
// was stopped or busy) sends no 'C', so the first, once it wakes, drops the
// name the second opened itself: a file is never opened by both. Peers of
// another user are refused (SO_PEERCRED). A socket left by a crashed
// instance is replaced.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace talvorn {

inline constexpr size_t kMaxHandOverBytes = 4096;
// The top bit of the byte count: the sender confirms the first's 'Y'.
inline constexpr uint32_t kConfirmedHandOver = 0x80000000u;

class CSingleInstance {
public:
    using Receiver = std::function<void(std::wstring name)>;

    // The folder of the lock and the socket (created 0700, checked); empty
    // with `error` set when no safe folder can be had.
    static std::wstring RuntimeFolder(std::wstring& error);

    // Takes the instance lock in the folder. The result is the first
    // instance when IsFirst(); otherwise another one runs.
    static std::unique_ptr<CSingleInstance> Acquire(const std::wstring& folder, std::wstring& error);
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    bool IsFirst() const { return m_lockFd >= 0; }
    // First instance: listens for names on a thread of its own; the receiver
    // runs on that thread. False when the socket cannot be made.
    bool StartListening(Receiver receiver, std::wstring& error);

    // Second instance: hands the name over; true when the first took it and
    // was told so. False when the first refused it or did not answer within
    // the time-out: the first then never opens it.
    static bool HandOverFile(const std::wstring& folder, const std::wstring& name,
                             std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    explicit CSingleInstance(std::wstring folder) : m_folder(std::move(folder)) { }
    void Listen();
    void Serve(int client);

    std::wstring m_folder;
    int m_lockFd = -1;
    int m_listenFd = -1;
    std::atomic<bool> m_stopping{false};
    Receiver m_receiver;
    std::thread m_thread;
};

} // namespace talvorn

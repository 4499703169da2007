/*
 * Turns SIGTERM and SIGHUP into calls of a receiver on a watcher thread, by way of a pipe. Install
 * makes the pipe, publishes its write end, sets the handlers and only then starts the watcher. The
 * destructor restores the handlers, clears the published end, stops and joins the thread and
 * closes the pipe. The published end doubles as the mark that an object is installed.
 */
#include "platform/TerminationSignals.h"

#include "platform/Utf8.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace talvorn {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};
// The pipe's write end while an object is installed, else -1: all the
// handler reads.
std::atomic<int> g_writeFd{-1};
// Filled by Install in the order of kSignals, so the same index restores each one.
struct sigaction g_previous[std::size(kSignals)];

void OnTerminationSignal(int signal)
{
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    if (const int fd = g_writeFd.load(); fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        // A full pipe already holds a request: this one may go.
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    }
    errno = saved;
}

std::wstring ErrnoText(const char* what) { return Utf8ToWide(std::string(what) + ": " + std::strerror(errno)); }

} // namespace

std::unique_ptr<CTerminationSignals> CTerminationSignals::Install(Receiver receiver, std::wstring& error)
{
    if (g_writeFd.load() >= 0) {
        error = L"the termination signals are taken already";
        return nullptr;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = ErrnoText("pipe");
        return nullptr;
    }
    // The handler never waits.
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    std::unique_ptr<CTerminationSignals> signals(new CTerminationSignals(std::move(receiver), fds[0], fds[1]));
    // Set before the handlers, so the first signal already finds the pipe.
    g_writeFd = fds[1];
    struct sigaction action { };
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        if (::sigaction(kSignals[i], &action, &g_previous[i]) == 0) continue;
        error = ErrnoText("sigaction");
        // Only the handlers before i were replaced. The watcher has not started, so the destructor
        // then just closes the pipe.
        for (size_t j = 0; j < i; ++j)
            ::sigaction(kSignals[j], &g_previous[j], nullptr);
        g_writeFd = -1;
        return nullptr;
    }
    signals->m_watcher = std::thread([raw = signals.get()] { raw->Watch(); });
    return signals;
}

CTerminationSignals::CTerminationSignals(Receiver receiver, int readFd, int writeFd)
    : m_receiver(std::move(receiver)), m_readFd(readFd), m_writeFd(writeFd)
{ }

CTerminationSignals::~CTerminationSignals()
{
    if (m_watcher.joinable()) {
        for (size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &g_previous[i], nullptr);
        g_writeFd = -1;
        // A zero byte ends the watcher; with the handlers gone the write end
        // may wait.
        ::fcntl(m_writeFd, F_SETFL, ::fcntl(m_writeFd, F_GETFL) & ~O_NONBLOCK);
        const unsigned char stop = 0;
        while (::write(m_writeFd, &stop, 1) < 0 && errno == EINTR) { }
        m_watcher.join();
    }
    ::close(m_readFd);
    ::close(m_writeFd);
}

void CTerminationSignals::Watch()
{
    unsigned char received[64];
    for (;;) {
        const ssize_t count = ::read(m_readFd, received, sizeof received);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;
        for (ssize_t i = 0; i < count; ++i) {
            // Signal numbers are above zero, so 0 is free to mean stop; requests queued ahead of
            // it still reach the receiver.
            if (received[i] == 0) return;
            m_receiver(received[i]);
        }
    }
}

} // namespace talvorn

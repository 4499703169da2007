/*
 * Starts programs and waits for them using process descriptors, which poll reports as readable
 * once the process has ended. RunProcess builds on SpawnProcess and watches the descriptor and the
 * output pipe in one loop, so it can collect output and keep a deadline together; it then reaps
 * the child. The last two functions take the id of any process, not just of a child.
 */
#include "setup/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace talvorn {
namespace {

int OpenProcessDescriptor(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

class CFd {
public:
    explicit CFd(int fd = -1) : m_fd(fd) { }
    ~CFd()
    {
        if (m_fd >= 0) close(m_fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    // Called without an argument it leaves -1, which RunProcess takes to mean that there is no
    // more output to read.
    void Reset(int fd = -1)
    {
        if (m_fd >= 0) close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Empty when a signal ended the process, as there is no exit code then.
std::optional<int> ExitCodeOf(int status)
{
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return std::nullopt;
}

} // namespace

// The path is used as given, without a search in PATH, and argv has to include the program's own
// name. On success the caller has to reap the process and close *outputFd, which is -1 when output
// is not captured.
std::optional<pid_t> SpawnProcess(const std::string& path, const std::vector<std::string>& argv,
                                  const CSpawnOptions& options, int& error, int* outputFd)
{
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    int pipeFds[2] = {-1, -1};
    if (options.m_captureOutput) {
        // Close-on-exec keeps both pipe ends out of the new program; the copy that dup2 makes as
        // its standard output does not carry the flag.
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            error = errno;
            posix_spawn_file_actions_destroy(&actions);
            posix_spawnattr_destroy(&attributes);
            return std::nullopt;
        }
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    }
    if (options.m_newSession) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    error = posix_spawn(&pid, path.c_str(), &actions, &attributes, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent has to drop its write end, or reading would never reach the end of the output.
    if (pipeFds[1] >= 0) close(pipeFds[1]);
    if (error != 0) {
        if (pipeFds[0] >= 0) close(pipeFds[0]);
        return std::nullopt;
    }
    if (outputFd != nullptr)
        *outputFd = pipeFds[0];
    else if (pipeFds[0] >= 0)
        close(pipeFds[0]);
    return pid;
}

CProcessResult RunProcess(const std::string& path, const std::vector<std::string>& argv,
                          std::optional<std::chrono::milliseconds> timeout, bool captureOutput)
{
    CProcessResult result;
    int outputFd = -1;
    CSpawnOptions options;
    options.m_captureOutput = captureOutput;
    const std::optional<pid_t> pid = SpawnProcess(path, argv, options, result.m_startError, &outputFd);
    if (!pid) return result;
    result.m_started = true;
    CFd output(outputFd);
    CFd process(OpenProcessDescriptor(*pid));

    const auto deadline = std::chrono::steady_clock::now() + timeout.value_or(std::chrono::milliseconds(0));
    bool ended = false;
    while (!ended) {
        int wait = -1;
        if (timeout) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // Parts of a millisecond are cut off, so less than one left counts as timed out.
            if (left.count() <= 0) {
                result.m_timedOut = true;
                break;
            }
            wait = static_cast<int>(left.count());
        }
        pollfd fds[2] = {{process.Get(), POLLIN, 0}, {output.Get(), POLLIN, 0}};
        const int count = output.Get() >= 0 ? 2 : 1;
        if (process.Get() < 0) {
            // Without a descriptor the wait has no time-out: waitpid below.
            break;
        }
        if (poll(fds, static_cast<nfds_t>(count), wait) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (count == 2 && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
            char buffer[4096];
            const ssize_t read = ::read(output.Get(), buffer, sizeof buffer);
            // Past 1 MiB the data is still read but dropped, so the child does not block on a full
            // pipe. The limit is tested before appending: from 1048575 bytes, one more read can
            // bring the output to 1052671.
            if (read > 0 && result.m_output.size() < (1u << 20))
                result.m_output.append(buffer, static_cast<size_t>(read));
            else if (read <= 0)
                output.Reset();
        }
        ended = (fds[0].revents & POLLIN) != 0;
    }
    // The child has not been reaped yet, so its id cannot have passed to another process. Without
    // the kill, waitpid would go on waiting for it.
    if (result.m_timedOut) kill(*pid, SIGKILL);
    int status = 0;
    while (waitpid(*pid, &status, 0) < 0 && errno == EINTR) { }
    // The loop ends as soon as the process does, so the pipe may still hold output that has not
    // been read.
    if (output.Get() >= 0) {
        char buffer[4096];
        ssize_t read = 0;
        while (result.m_output.size() < (1u << 20) && (read = ::read(output.Get(), buffer, sizeof buffer)) > 0)
            result.m_output.append(buffer, static_cast<size_t>(read));
    }
    if (!result.m_timedOut) result.m_exitCode = ExitCodeOf(status);
    return result;
}

// Does not reap the process, so it also works for one that is not a child. False means that the
// wait could not be done, for instance because the process was already gone.
bool WaitForProcessEnd(pid_t pid)
{
    if (pid <= 0) return false;
    CFd process(OpenProcessDescriptor(pid));
    if (process.Get() < 0) return false;
    pollfd fd{process.Get(), POLLIN, 0};
    while (poll(&fd, 1, -1) < 0)
        if (errno != EINTR) return false;
    return true;
}

std::string ProcessExecutable(pid_t pid)
{
    if (pid <= 0) return {};
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    std::string target(4096, '\0');
    const ssize_t length = readlink(link.c_str(), target.data(), target.size());
    // readlink cuts a long target short without an error and adds no null, so a completely filled
    // buffer is taken as cut off and gives an empty result.
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) return {};
    target.resize(static_cast<size_t>(length));
    return target;
}

} // namespace talvorn

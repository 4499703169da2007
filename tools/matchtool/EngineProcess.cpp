/*
 * Runs a child process over two pipes and exchanges text lines with it. Start creates the pipes
 * and the process, Send writes whole lines, and ReadLine cuts lines out of a buffer that it fills
 * under a deadline. Stop gives the child a chance to leave and then falls through to Kill, which
 * reaps the process, closes both pipe ends and resets the handles to -1. That makes Stop and Kill
 * harmless to repeat, and the destructor relies on it.
 */
#include "tools/matchtool/EngineProcess.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace talvorn {

CEngineProcess::~CEngineProcess() { Kill(); }

bool CEngineProcess::Start(const std::vector<std::string>& command)
{
    if (command.empty()) return false;
    // An engine that dies must not take the match with it.
    std::signal(SIGPIPE, SIG_IGN);
    // Close-on-exec keeps these ends out of other engines started later. A stray copy of a write
    // end there would hide the end of file from the reader.
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The copies made by dup2 do not inherit close-on-exec, so only standard input and output
        // survive the exec.
        dup2(in[0], 0);
        dup2(out[1], 1);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the parent's exit handlers and its buffered
        // output, which the fork duplicated.
        _exit(127);
    }
    // The parent drops the child's ends; while it held the write end itself, a dead engine would
    // never show as end of file.
    close(in[0]);
    close(out[1]);
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    m_pid = pid;
    m_toEngine = in[1];
    m_fromEngine = out[0];
    return true;
}

bool CEngineProcess::Send(const std::string& line)
{
    if (m_toEngine < 0) return false;
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        // A pipe may take only part of the text, so the rest is sent in further rounds.
        const ssize_t n = write(m_toEngine, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

int CEngineProcess::ReadLine(std::string& line, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Buffered lines are served before the deadline or the pipe is looked at, since one read
        // may bring several lines.
        const size_t newline = m_buffer.find('\n');
        if (newline != std::string::npos) {
            line = m_buffer.substr(0, newline);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            m_buffer.erase(0, newline + 1);
            return 1;
        }
        if (m_fromEngine < 0) return -1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return 0;
        pollfd p{m_fromEngine, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready == 0) return 0;
        // An interrupted poll is retried with the time that is left, not the full timeout.
        if (ready < 0) continue;
        char chunk[4096];
        const ssize_t n = read(m_fromEngine, chunk, sizeof chunk);
        if (n <= 0) return -1;
        // A peer that never ends its line is cut off rather than buffered without bound.
        if (m_buffer.size() > (1 << 20)) m_buffer.clear();
        m_buffer.append(chunk, static_cast<size_t>(n));
    }
}

void CEngineProcess::Stop()
{
    if (m_pid < 0) return;
    Send("quit");
    // Up to 100 checks 10 ms apart, about one second in all.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            // The process is reaped, so its number may be reused. Clearing it keeps Kill from
            // signalling a stranger.
            m_pid = -1;
            break;
        }
        usleep(10000);
    }
    Kill();
}

void CEngineProcess::Kill()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    if (m_toEngine >= 0) close(m_toEngine);
    if (m_fromEngine >= 0) close(m_fromEngine);
    m_toEngine = m_fromEngine = -1;
}

} // namespace talvorn

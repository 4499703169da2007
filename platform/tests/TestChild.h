#pragma once
// A second process for a test, and every wait on it bounded.
//
// A child forked from a process that has threads may find a lock (one of
// ours, the C library's, the sanitizers') held by a thread that does not
// exist in the child, and wait for it forever. So a test either starts a
// real program (posix_spawn), or forks a child that runs test code only
// while this process has a single thread: CTestChild checks that before it
// forks and fails the test, naming the other threads, when it is not so.
//
// Every wait (for the child's end, for its signal that it is ready) has a
// time-out that fails the test with a message naming the child, and a child
// still running at the time-out or at the end of its object is killed.
// Parent and child can wait for each other at one point each (Ready /
// AwaitReady, AwaitGo / Go); a child whose parent is gone goes on at once.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace talvorn::testsupport {

// Long enough for any child of the tests on a loaded machine under the
// sanitizers, short enough that a hang fails well inside CTest's time-out.
inline constexpr std::chrono::seconds kChildTimeOut{60};

// The threads of this process other than the calling one, as "tid (name)".
inline std::vector<std::string> OtherThreads()
{
    std::vector<std::string> others;
    const std::string self = std::to_string(::syscall(SYS_gettid));
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return {"(/proc/self/task cannot be read)"};
    while (const dirent* entry = ::readdir(tasks)) {
        const std::string tid = entry->d_name;
        if (tid == "." || tid == ".." || tid == self) continue;
        std::string name;
        std::getline(std::ifstream("/proc/self/task/" + tid + "/comm"), name);
        others.push_back(tid + " (" + name + ")");
    }
    ::closedir(tasks);
    return others;
}

// The other threads that are still there after `patience`: a thread that was
// joined a moment ago leaves the process's list of threads just after the
// join returns.
inline std::vector<std::string> ThreadsLeftAfter(std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::vector<std::string> others = OtherThreads();
    while (!others.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        others = OtherThreads();
    }
    return others;
}

// Waits for the process to end: its raw wait status, or nothing when it
// did not end within the time-out (it is then killed and reaped).
inline std::optional<int> WaitForProcess(pid_t pid, std::chrono::milliseconds timeOut)
{
    const auto deadline = std::chrono::steady_clock::now() + timeOut;
    for (auto pause = std::chrono::microseconds(100);; pause = std::min(pause * 2, std::chrono::microseconds(20000))) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) return status;
        if (ended < 0 && errno != EINTR) return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(pause);
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0); // a killed process ends at once
    return std::nullopt;
}

// The user a child runs as (only root may start one).
struct ChildUser {
    uid_t uid;
    gid_t gid;
    mode_t umask;
};

// A program started with posix_spawn.
struct ChildProgram {
    std::vector<std::string> argv; // argv[0] is the program's path
};

class CTestChild {
public:
    // The exit status of a child that could not become its user, and of one
    // whose body threw.
    static constexpr int kCannotBecome = 99;
    static constexpr int kThrew = 98;

    using Body = std::function<int(CTestChild&)>;

    // Forks a child that runs body (as the user, when given) and ends with
    // _exit(its result), never returning into the test. `what` names the
    // child in failures. Nothing is started when this process has other
    // threads: the test fails, naming them.
    CTestChild(std::string what, const Body& body, std::optional<ChildUser> user = std::nullopt)
        : m_what(std::move(what))
    {
        const std::vector<std::string> others = ThreadsLeftAfter(std::chrono::seconds(2));
        if (!others.empty()) {
            std::string names;
            for (const std::string& other : others)
                names += (names.empty() ? "" : ", ") + other;
            ADD_FAILURE() << m_what << " was not started: a child forked beside other threads can wait forever for "
                          << "a lock one of them held; this process has the threads " << names
                          << " (end them first, or start a program)";
            return;
        }
        if (::pipe2(m_toParent, O_CLOEXEC) != 0 || ::pipe2(m_toChild, O_CLOEXEC) != 0) {
            ADD_FAILURE() << m_what << " was not started: no pipe";
            return;
        }
        std::fflush(nullptr); // what the test printed is not printed twice
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(m_toParent[0]);
            ::close(m_toChild[1]);
            m_toChild[1] = -1;
            if (user) {
                ::umask(user->umask);
                if (::setgroups(0, nullptr) != 0 || ::setgid(user->gid) != 0 || ::setuid(user->uid) != 0)
                    ::_exit(kCannotBecome);
            }
            int result = kThrew;
            try {
                result = body(*this);
            } catch (...) { }
            std::fflush(nullptr);
            ::_exit(result);
        }
        if (m_pid < 0) ADD_FAILURE() << m_what << " was not started: fork failed";
        ::close(m_toParent[1]);
        m_toParent[1] = -1;
        ::close(m_toChild[0]);
        m_toChild[0] = -1;
    }

    // Starts a program; its standard streams are the test's.
    CTestChild(std::string what, const ChildProgram& program) : m_what(std::move(what))
    {
        std::vector<char*> argv;
        for (const std::string& argument : program.argv)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const int error = ::posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ);
        if (error != 0) {
            m_pid = -1;
            ADD_FAILURE() << m_what << " was not started: " << program.argv[0] << ": " << std::strerror(error);
        }
    }

    ~CTestChild()
    {
        if (Running()) {
            ::kill(m_pid, SIGKILL);
            WaitForProcess(m_pid, kChildTimeOut);
        }
        for (int fd : {m_toParent[0], m_toParent[1], m_toChild[0], m_toChild[1]})
            if (fd >= 0) ::close(fd);
    }
    CTestChild(const CTestChild&) = delete;
    CTestChild& operator=(const CTestChild&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

    // In the child: tells the parent it is ready; AwaitGo returns once the
    // parent says go or is gone.
    void Ready()
    {
        const char byte = 1;
        if (::write(m_toParent[1], &byte, 1) != 1) {
            // The parent is gone: nobody waits.
        }
    }
    void AwaitGo()
    {
        char byte = 0;
        while (::read(m_toChild[0], &byte, 1) < 0 && errno == EINTR) { }
    }

    // In the parent: false (and a failure) when the child ended first or did
    // not say it was ready within the time-out.
    bool AwaitReady(std::chrono::milliseconds timeOut = kChildTimeOut)
    {
        if (!Started() || m_toParent[0] < 0) return false;
        pollfd ready{m_toParent[0], POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(timeOut.count()));
        char byte = 0;
        if (polled == 1 && ::read(m_toParent[0], &byte, 1) == 1) return true;
        if (polled == 0) ADD_FAILURE() << m_what << " did not say it was ready within " << timeOut.count() << " ms";
        return false;
    }
    void Go()
    {
        if (m_toChild[1] < 0) return;
        ::close(m_toChild[1]);
        m_toChild[1] = -1;
    }

    // Waits for the child's end: its raw wait status, or nothing (and a
    // failure) when it was not started or did not end within the time-out,
    // when it is killed.
    std::optional<int> WaitStatus(std::chrono::milliseconds timeOut = kChildTimeOut)
    {
        if (!Started() || m_reaped) return m_status;
        Go();
        m_status = WaitForProcess(m_pid, timeOut);
        m_reaped = true;
        if (!m_status) ADD_FAILURE() << m_what << " did not end within " << timeOut.count() << " ms: it was killed";
        return m_status;
    }
    // The child's exit code, or -1 when it did not exit by itself.
    int Finish(std::chrono::milliseconds timeOut = kChildTimeOut)
    {
        const std::optional<int> status = WaitStatus(timeOut);
        return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    }
    // Kills the child, as a power cut or kill -9 ends a writer, and reaps it.
    void Kill()
    {
        if (!Running()) return;
        ::kill(m_pid, SIGKILL);
        WaitStatus();
    }

private:
    bool Running() const { return Started() && !m_reaped; }

    std::string m_what;
    pid_t m_pid = -1;
    bool m_reaped = false;
    std::optional<int> m_status;
    int m_toParent[2] = {-1, -1};
    int m_toChild[2] = {-1, -1};
};

// The number of a process that has ended: a name a dead writer left behind.
inline pid_t PidOfAnEndedProcess()
{
    CTestChild ended("a process that ends at once", ChildProgram{{"/bin/true"}});
    ended.Finish();
    return ended.Pid();
}

} // namespace talvorn::testsupport

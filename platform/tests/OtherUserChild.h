#pragma once
// A part of a test run as another user: a child process that takes that
// user's ids (only root may), so that files made by the test's user meet a
// writer that is not their owner. The child runs the given body and ends
// with _exit(its result), never returning into the test; parent and child
// can wait for each other at one point each (Ready / AwaitReady, AwaitGo /
// Go), and a child whose parent is gone (or done) goes on at once.

#include <functional>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace talvorn::testsupport {

inline constexpr uid_t kNobody = 65534;
// A user with no name, in the group of nobody.
inline constexpr uid_t kNamelessUser = 4242;

class COtherUserChild {
public:
    // The exit status of a child that could not become the user, and of
    // one whose body threw.
    static constexpr int kCannotBecome = 99;
    static constexpr int kThrew = 98;

    // Only root may start children of other users.
    static bool Possible() { return ::geteuid() == 0; }

    COtherUserChild(uid_t uid, gid_t gid, mode_t umask, const std::function<int(COtherUserChild&)>& body)
    {
        if (::pipe(m_toParent) != 0 || ::pipe(m_toChild) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(m_toParent[0]);
            ::close(m_toChild[1]);
            ::umask(umask);
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(kCannotBecome);
            try {
                ::_exit(body(*this));
            } catch (...) {
                ::_exit(kThrew);
            }
        }
        ::close(m_toParent[1]);
        ::close(m_toChild[0]);
    }
    ~COtherUserChild()
    {
        if (m_pid > 0 && !m_finished) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_toParent[0]);
        Go();
    }
    COtherUserChild(const COtherUserChild&) = delete;
    COtherUserChild& operator=(const COtherUserChild&) = delete;

    // In the child. AwaitGo returns once the parent says go or ends.
    void Ready()
    {
        const char byte = 1;
        if (::write(m_toParent[1], &byte, 1) != 1) {
            // The parent is gone: nobody waits.
        }
    }
    void AwaitGo() { Receive(m_toChild[0]); }
    // In the parent. AwaitReady is false when the child ended first.
    bool AwaitReady() { return Receive(m_toParent[0]); }
    void Go()
    {
        if (m_toChild[1] < 0) return;
        ::close(m_toChild[1]);
        m_toChild[1] = -1;
    }
    // The child's result, or -1 when it did not exit by itself.
    int Finish()
    {
        if (m_pid <= 0) return -1;
        Go();
        int status = 0;
        if (::waitpid(m_pid, &status, 0) != m_pid) return -1;
        m_finished = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    static bool Receive(int fd)
    {
        char byte = 0;
        return ::read(fd, &byte, 1) == 1;
    }

    pid_t m_pid = -1;
    bool m_finished = false;
    int m_toParent[2] = {-1, -1};
    int m_toChild[2] = {-1, -1};
};

} // namespace talvorn::testsupport

#pragma once
// A part of a test run as another user: a child process that takes that
// user's ids (only root may), so that files made by the test's user meet a
// writer that is not their owner. The child runs the given body and ends
// with _exit(its result), never returning into the test (see TestChild.h
// for the waits and the check that the test process has one thread).

#include "platform/tests/TestChild.h"

#include <string>

namespace talvorn::testsupport {

inline constexpr uid_t kNobody = 65534;
// A user with no name, in the group of nobody.
inline constexpr uid_t kNamelessUser = 4242;

class COtherUserChild : public CTestChild {
public:
    // Only root may start children of other users.
    static bool Possible() { return ::geteuid() == 0; }

    COtherUserChild(uid_t uid, gid_t gid, mode_t umask, const Body& body)
        : CTestChild("a child as user " + std::to_string(uid), body, ChildUser{uid, gid, umask})
    { }
};

} // namespace talvorn::testsupport

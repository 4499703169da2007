// Child processes from an argument vector: output, exit codes, time-outs.
#include "setup/ChildProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace talvorn;
using namespace std::chrono_literals;

namespace {

TEST(ChildProcess, PassesArgumentsVerbatimAndReadsOutputAndExitCode)
{
    // No shell sees the arguments: quotes, $ and ; arrive as written.
    const CProcessResult echo = RunProcess("/bin/echo", {"echo", "a \"b\"; $HOME", "c"}, 10s, true);
    ASSERT_TRUE(echo.m_started);
    EXPECT_EQ(echo.m_exitCode, 0);
    EXPECT_EQ(echo.m_output, "a \"b\"; $HOME c\n");

    EXPECT_EQ(RunProcess("/bin/false", {"false"}, std::nullopt).m_exitCode, 1);

    const CProcessResult missing = RunProcess("/no/such/program", {"x"}, 10s);
    EXPECT_FALSE(missing.m_started);
    EXPECT_EQ(missing.m_startError, ENOENT);
}

TEST(ChildProcess, AChildStillRunningAtTheTimeOutIsKilled)
{
    // A child left running would hold the test far past CTest's time-out.
    const CProcessResult result = RunProcess("/bin/sleep", {"sleep", "3600"}, 200ms);
    EXPECT_TRUE(result.m_timedOut);
    EXPECT_FALSE(result.m_exitCode);
}

TEST(ChildProcess, OnlyExistingProcessesAreWaitedFor)
{
    for (const pid_t pid : {0, -1, -getpid()})
        EXPECT_FALSE(WaitForProcessEnd(pid)) << pid;
    EXPECT_EQ(ProcessExecutable(getpid()), std::string(TALVORN_BINARY_DIR) + "/tests/setup_tests");
    EXPECT_EQ(ProcessExecutable(0), "");
}

} // namespace

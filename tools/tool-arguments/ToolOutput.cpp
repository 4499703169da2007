#include "tools/tool-arguments/ToolOutput.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace talvorn {

namespace {

const char* g_tool = "tool";

// A pipe or socket whose reader has closed its end reports an error to poll.
bool ReaderHasGone()
{
    pollfd output{STDOUT_FILENO, POLLOUT, 0};
    return ::poll(&output, 1, 0) == 1 && (output.revents & POLLERR) != 0;
}

void EndLikeOtherToolsWithoutReader()
{
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    std::_Exit(1); // SIGPIPE blocked: still quiet
}

void CheckStandardOutput()
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = flushed ? 0 : errno;
    if (flushed && !std::ferror(stdout)) return;
    // The stream drops its buffer after a failed write: the reason of a
    // failure before this flush is gone, and told as far as it can be.
    if (error == EPIPE || (error == 0 && ReaderHasGone())) EndLikeOtherToolsWithoutReader();
    if (error != 0)
        std::fprintf(stderr, "%s: cannot write the output: %s\n", g_tool, std::strerror(error));
    else
        std::fprintf(stderr, "%s: cannot write the output\n", g_tool);
    std::_Exit(1);
}

} // namespace

void CheckStandardOutputAtExit(const char* tool)
{
    g_tool = tool;
    static const bool registered = std::atexit(CheckStandardOutput) == 0;
    (void)registered;
}

} // namespace talvorn

#include "dialogs/ui/DesktopViewer.h"

#include "platform/Utf8.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace talvorn {

void OpenInDesktopViewer(const std::wstring& target)
{
    std::string program = "xdg-open";
    std::string argument = WideToUtf8(target);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return;
    // Reap the viewer's launcher when it ends, without making the caller wait.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

} // namespace talvorn

#include "app/HelpTopic.h"

#include "platform/ProgramFolder.h"
#include "platform/Utf8.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace talvorn {

std::vector<std::string> HelpViewerArguments(const std::wstring& helpFile, const wchar_t* topic)
{
    return {"xdg-open", "file://" + WideToUtf8(helpFile) + "#" + WideToUtf8(topic ? topic : L"Main_Contents")};
}

void ShowHelpTopic(const wchar_t* topic)
{
    const std::vector<std::string> arguments =
        HelpViewerArguments(GetProgramFolder() + L"/HTML/" + kHelpFileName, topic);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return;
    // Reap the viewer's launcher when it ends, without making the caller wait.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

} // namespace talvorn

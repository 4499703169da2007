// The exports of the setup library. The installer passes the install folder
// to every hook but Uninstall_Exit, which uses the folder Uninstall_Init was
// given. Messages go to the callback set by Install_SetMessageCallback; with
// none, questions are answered no. Install_GetLastError says why the last
// Install_Exit failed.
#include "platform/Utf8.h"
#include "setup/InstallHooks.h"

#include <exception>
#include <mutex>
#include <string>

extern "C" {
// kind: 0 question (return 1 for yes), 1 information, 2 error; UTF-8 texts.
typedef int (*InstallMessageCallback)(int kind, const char* text, const char* caption);
}

namespace talvorn {
namespace {

std::mutex g_mutex;
InstallMessageCallback g_callback = nullptr;
std::string g_uninstallFolder;
std::string g_lastError;

void SetLastError(std::string text)
{
    std::lock_guard lock(g_mutex);
    g_lastError = std::move(text);
}

CInstallHooks MakeHooks(const char* folder)
{
    std::lock_guard lock(g_mutex);
    InstallMessageFunction messages;
    if (InstallMessageCallback callback = g_callback)
        messages = [callback](InstallMessage kind, const std::wstring& text, const std::wstring& caption) {
            return callback(static_cast<int>(kind), WideToUtf8(text).c_str(), WideToUtf8(caption).c_str()) == 1;
        };
    return CInstallHooks(folder != nullptr ? folder : "", std::move(messages));
}

} // namespace
} // namespace talvorn

using namespace talvorn;

extern "C" {

__attribute__((visibility("default"))) void Install_SetMessageCallback(InstallMessageCallback callback)
{
    std::lock_guard lock(g_mutex);
    g_callback = callback;
}

__attribute__((visibility("default"))) int Install_Init(void*, int, int, const char* installFolder)
{
    return MakeHooks(installFolder).InstallInit();
}

__attribute__((visibility("default"))) int Install_Exit(void*, const char* installFolder, unsigned, unsigned, unsigned,
                                                        unsigned, unsigned)
{
    if (installFolder == nullptr) {
        SetLastError("no install folder");
        return 1;
    }
    try {
        CInstallHooks hooks = MakeHooks(installFolder);
        const int result = hooks.InstallExit();
        SetLastError(hooks.LastError());
        return result;
    } catch (const std::exception& exception) {
        SetLastError(exception.what());
        return 1;
    } catch (...) {
        SetLastError("unknown failure");
        return 1;
    }
}

// Why the last Install_Exit asked to undo the installation (UTF-8); empty
// after a successful one. Valid until the next Install_Exit.
__attribute__((visibility("default"))) const char* Install_GetLastError()
{
    std::lock_guard lock(g_mutex);
    return g_lastError.c_str();
}

__attribute__((visibility("default"))) int Uninstall_Init(void*, const char* installFolder)
{
    if (installFolder == nullptr) return 0;
    {
        std::lock_guard lock(g_mutex);
        g_uninstallFolder = installFolder;
    }
    try {
        return MakeHooks(installFolder).UninstallInit();
    } catch (...) {
        return 0;
    }
}

__attribute__((visibility("default"))) int Uninstall_Exit(void*)
{
    std::string folder;
    {
        std::lock_guard lock(g_mutex);
        folder = g_uninstallFolder;
    }
    if (folder.empty()) return 0;
    try {
        return MakeHooks(folder.c_str()).UninstallExit();
    } catch (...) {
        return 0;
    }
}

} // extern "C"

#pragma once
// The install hooks the CAB installer calls around installing and removing
// the program. At the end of installation they run the resolution probe, keep
// the library and picture variants built for the screen, register the
// program's start-menu icon, create its shortcut in the games folder and offer
// to enable the multilingual user interface; at removal they delete the
// shortcut and the icon entry. Registry values live in the registry file of
// the install folder.

#include "platform/Registry.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace talvorn {

inline constexpr const wchar_t* kProgramRegistryKey = L"HKEY_LOCAL_MACHINE\\Software\\Corvane\\Talvorn 4";
inline constexpr const wchar_t* kGamesFolderValue = L"FolderGames";
inline constexpr const wchar_t* kVersionsKey = L"HKEY_LOCAL_MACHINE\\SYSTEM\\Versions";
inline constexpr const wchar_t* kAkuValue = L"Aku";
inline constexpr const wchar_t* kOsMajorValue = L"OSMajorVersion";
inline constexpr const wchar_t* kOsMinorValue = L"OSMinorVersion";
inline constexpr const wchar_t* kStartMenuKey = L"HKEY_LOCAL_MACHINE\\Security\\Shell\\StartInfo\\Start";
inline constexpr const wchar_t* kMuiKey = L"HKEY_LOCAL_MACHINE\\MUI";
inline constexpr const wchar_t* kMuiEnableValue = L"Enable";
inline constexpr const char* kShortcutName = "Talvorn 4.desktop";
inline constexpr const char* kProbeProgram = "Setup/setup";

enum class InstallMessage { Question, Information, Error };
// Shows a message; for a question, true means yes.
using InstallMessageFunction =
    std::function<bool(InstallMessage kind, const std::wstring& text, const std::wstring& caption)>;

class CInstallHooks {
public:
    // Without a message function questions are answered no and other
    // messages go to the standard error.
    explicit CInstallHooks(std::string installFolder, InstallMessageFunction messages = {});

    int InstallInit() { return 0; }
    // 0 when installed; 1 makes the installer remove the program again,
    // with LastError saying why.
    int InstallExit();
    const std::string& LastError() const { return m_lastError; }
    int UninstallInit();
    int UninstallExit();

    // The screen's resolution from the probe: the number it prints, else its
    // exit code; nothing when it cannot be run or does not end in time.
    std::optional<int> RunProbe() const;
    void SetProbeTimeout(std::chrono::milliseconds timeout) { m_probeTimeout = timeout; }

private:
    std::wstring RegistryPath() const;
    bool LoadRegistry(CRegistry& registry) const;
    // Windows Mobile 6.5 or later, as the versions in the registry say.
    static bool HasStartMenuIcons(const CRegistry& registry);
    // The start-menu key of the games folder's last path component.
    static std::optional<std::wstring> StartMenuKey(const CRegistry& registry);
    std::optional<std::string> ShortcutPath(const CRegistry& registry) const;
    void RegisterStartMenuIcon();
    // Sets m_lastError when the shortcut cannot be made.
    bool CreateShortcut();
    void CheckMultilingualInterface();
    bool Ask(InstallMessage kind, const std::wstring& text) const;

    std::string m_installFolder;
    InstallMessageFunction m_messages;
    std::chrono::milliseconds m_probeTimeout{30000};
    std::string m_lastError;
};

} // namespace talvorn

/*
 * Carries out the steps around installing and removing the program. InstallExit passes the probe's
 * resolution to the variant selection, then handles the icon, the shortcut and the multilingual
 * interface; only a failed probe or shortcut makes it return 1. Each step loads the registry file
 * anew, so a change reaches later steps only once it is saved. Removal derives the shortcut path
 * and the icon key from the registry again, so it finds them only while the games folder value is
 * the one used at installation.
 */
#include "setup/InstallHooks.h"

#include "platform/Exception.h"
#include "platform/Utf8.h"
#include "setup/ChildProcess.h"
#include "setup/DesktopShortcut.h"
#include "setup/VariantFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace talvorn {
namespace {

constexpr const wchar_t* kMuiCaption = L"MUI Test";
constexpr const wchar_t* kMuiDisabled = L"MUI is disabled.\nEnable?";
constexpr const wchar_t* kMuiUpdated = L"MUI was updated.\nRestart the device after the installation.";
constexpr const wchar_t* kUnknownError = L"Unknown Error.";

// The last component of a folder path; a trailing separator is ignored.
std::wstring LastComponent(std::wstring folder)
{
    // "/home/Games/" gives "Games", while "/" gives an empty string, which StartMenuKey treats as
    // no key.
    while (!folder.empty() && (folder.back() == L'/' || folder.back() == L'\\'))
        folder.pop_back();
    const size_t slash = folder.find_last_of(L"/\\");
    return slash == std::wstring::npos ? folder : folder.substr(slash + 1);
}

// A printed resolution: decimal digits, surrounding white space allowed.
std::optional<int> ParsePrintedResolution(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    const size_t last = text.find_last_not_of(" \t\r\n");
    const std::string digits = text.substr(first, last - first + 1);
    // Six digits at most keep std::stoi within the range of int. " 240\n" gives 240; "-96" and
    // "240 dpi" give nothing.
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(digits);
}

} // namespace

CInstallHooks::CInstallHooks(std::string installFolder, InstallMessageFunction messages)
    : m_installFolder(std::move(installFolder)), m_messages(std::move(messages))
{
    // A folder of just "/" is kept, as stripping it would leave an empty path.
    while (m_installFolder.size() > 1 && m_installFolder.back() == '/')
        m_installFolder.pop_back();
}

std::wstring CInstallHooks::RegistryPath() const { return Utf8ToWide(m_installFolder) + L"/" + kRegistryFileName; }

bool CInstallHooks::LoadRegistry(CRegistry& registry) const
{
    try {
        registry.Load(RegistryPath());
        return true;
    } catch (const CException&) {
        return false;
    }
}

bool CInstallHooks::Ask(InstallMessage kind, const std::wstring& text) const
{
    // The answer matters only for questions; for other kinds the callers ignore it.
    if (m_messages) return m_messages(kind, text, kMuiCaption);
    if (kind != InstallMessage::Question) std::fprintf(stderr, "%s\n", WideToUtf8(text).c_str());
    return false;
}

std::optional<int> CInstallHooks::RunProbe() const
{
    const std::string probe = m_installFolder + "/" + kProbeProgram;
    const CProcessResult result = RunProcess(probe, {probe, m_installFolder}, m_probeTimeout, true);
    // No exit code means the probe did not start, or was killed by a signal or for taking too
    // long. Otherwise the printed number wins: a resolution of 480 would come back as 224 from the
    // exit code alone. Output that is no number falls back to the exit code.
    if (!result.m_exitCode) return std::nullopt;
    // Exit codes keep 8 bits; the printed value keeps them all.
    return ParsePrintedResolution(result.m_output).value_or(*result.m_exitCode);
}

bool CInstallHooks::HasStartMenuIcons(const CRegistry& registry)
{
    const auto major = registry.GetDword(kVersionsKey, kOsMajorValue);
    const auto minor = registry.GetDword(kVersionsKey, kOsMinorValue);
    // Versions 5.2 and up within major version 5 pass; 5.1 and a missing value do not.
    if (!major || !minor || *major != 5 || *minor <= 1) return false;
    // Only the first character after an optional leading dot decides: ".5.0" passes with '5',
    // "4.9" does not.
    std::wstring aku = registry.GetString(kVersionsKey, kAkuValue).value_or(L"").substr(0, 19);
    if (!aku.empty() && aku.front() == L'.') aku.erase(0, 1);
    return !aku.empty() && aku.front() > L'4';
}

// RegisterStartMenuIcon and UninstallExit both use this key, so the entry removed is the one that
// was written.
std::optional<std::wstring> CInstallHooks::StartMenuKey(const CRegistry& registry)
{
    const auto folder = registry.GetString(kProgramRegistryKey, kGamesFolderValue);
    if (!folder) return std::nullopt;
    const std::wstring last = LastComponent(*folder);
    if (last.empty()) return std::nullopt;
    return std::wstring(kStartMenuKey) + L"\\" + last;
}

std::optional<std::string> CInstallHooks::ShortcutPath(const CRegistry& registry) const
{
    const auto folder = registry.GetString(kProgramRegistryKey, kGamesFolderValue);
    // An empty folder is refused here, which also keeps the back() below valid.
    if (!folder || folder->empty()) return std::nullopt;
    std::string path = WideToUtf8(*folder);
    if (path.back() != '/') path += '/';
    return path + kShortcutName;
}

// The icon is optional: a registry that cannot be read or saved, an older system or a missing
// folder value ends this quietly, and the installation goes on.
void CInstallHooks::RegisterStartMenuIcon()
{
    CRegistry registry;
    if (!LoadRegistry(registry) || !HasStartMenuIcons(registry)) return;
    const auto key = StartMenuKey(registry);
    if (!key) return;
    const std::wstring shortcutKey = *key + L"\\" + Utf8ToWide(kShortcutName);
    registry.SetString(shortcutKey, L"Icon", Utf8ToWide(m_installFolder) + L"/ZN4.png");
    try {
        registry.Save(RegistryPath());
    } catch (const CException&) { }
}

bool CInstallHooks::CreateShortcut()
{
    CRegistry registry;
    if (!LoadRegistry(registry)) {
        m_lastError = "cannot read the registry file " + WideToUtf8(RegistryPath());
        return false;
    }
    const auto path = ShortcutPath(registry);
    if (!path) {
        m_lastError = "the registry names no games folder for the shortcut";
        return false;
    }
    if (!WriteDesktopShortcut(*path, "Talvorn 4", m_installFolder + "/talvorn", m_installFolder + "/ZN4.png")) {
        // errno is taken at once, because the file system calls below may overwrite it.
        const int error = errno;
        std::error_code ignored;
        const std::string folder = std::filesystem::path(*path).parent_path().string();
        m_lastError = "cannot write the shortcut " + *path + ": " +
            (std::filesystem::is_directory(folder, ignored) ? std::strerror(error)
                                                            : "the folder " + folder + " does not exist");
        return false;
    }
    return true;
}

// Returns no result, so a missing key or a failed save shows a message but does not fail the
// installation.
void CInstallHooks::CheckMultilingualInterface()
{
    CRegistry registry;
    if (!LoadRegistry(registry) || !registry.KeyExists(kMuiKey)) {
        Ask(InstallMessage::Error, kUnknownError);
        return;
    }
    const auto enable = registry.GetDword(kMuiKey, kMuiEnableValue);
    if (!enable) {
        Ask(InstallMessage::Error, kUnknownError);
        return;
    }
    // Any value other than 0 counts as enabled, and then the question is not asked at all.
    if (*enable != 0 || !Ask(InstallMessage::Question, kMuiDisabled)) return;
    registry.SetDword(kMuiKey, kMuiEnableValue, 1);
    try {
        // The new value exists only in memory until this save; if it throws, the message about the
        // update is skipped.
        registry.Save(RegistryPath());
        Ask(InstallMessage::Information, kMuiUpdated);
    } catch (const CException&) {
        Ask(InstallMessage::Error, kUnknownError);
    }
}

int CInstallHooks::InstallExit()
{
    // Drops the message of an earlier run, so LastError speaks of this one only.
    m_lastError.clear();
    const std::optional<int> resolution = RunProbe();
    if (!resolution) {
        m_lastError = "the resolution probe " + m_installFolder + "/" + kProbeProgram + " did not run";
        return 1;
    }
    for (const char* extension : {"so", "png"})
        SelectResolutionVariants(m_installFolder, extension, *resolution);
    RegisterStartMenuIcon();
    if (!CreateShortcut()) return 1;
    // Comes last, so the user is asked only once the steps that can fail the installation have
    // succeeded.
    CheckMultilingualInterface();
    return 0;
}

// The result is 0 even when the registry or the shortcut is missing, so neither stops the removal.
int CInstallHooks::UninstallInit()
{
    CRegistry registry;
    if (LoadRegistry(registry))
        if (const auto path = ShortcutPath(registry)) std::remove(path->c_str());
    return 0;
}

int CInstallHooks::UninstallExit()
{
    CRegistry registry;
    if (!LoadRegistry(registry) || !HasStartMenuIcons(registry)) return 0;
    if (const auto key = StartMenuKey(registry)) {
        // Changes the loaded registry only; the save below makes it last, and a failed save is
        // ignored.
        registry.DeleteKey(*key + L"\\" + Utf8ToWide(kShortcutName));
        try {
            registry.Save(RegistryPath());
        } catch (const CException&) { }
    }
    return 0;
}

} // namespace talvorn

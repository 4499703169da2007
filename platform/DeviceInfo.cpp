/*
 * Looks up names in the registry first and falls back to the password database, the host name or a
 * fixed text.
 */
#include "platform/DeviceInfo.h"

#include "platform/Utf8.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace talvorn {

namespace {

std::wstring UserNameFromSystem()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr) return {};
    std::string name = entry.pw_gecos ? entry.pw_gecos : "";
    // Full name is the first comma-separated part of the field: "Full Name,Room 5" gives "Full
    // Name", and ",Room 5" gives an empty text, so the login name is used.
    name = name.substr(0, name.find(','));
    if (name.empty() && entry.pw_name) name = entry.pw_name;
    return Utf8ToWide(name);
}

} // namespace

std::wstring GetDeviceOwnerName(const CRegistry& registry)
{
    // The argument of value_or is evaluated even when the registry has the name.
    std::wstring name = registry.GetString(std::wstring(kCurrentUserRoot) + L"\\ControlPanel\\Owner", L"Name")
                            .value_or(UserNameFromSystem());
    return name.substr(0, 128);
}

std::wstring GetDeviceName(const CRegistry& registry)
{
    if (auto name = registry.GetString(std::wstring(kLocalMachineRoot) + L"\\Ident", L"Name")) return *name;
    char host[256] = {};
    // The last byte is held back and stays zero, so the name is terminated even if cut.
    if (gethostname(host, sizeof host - 1) != 0) return {};
    return Utf8ToWide(host);
}

std::wstring GetBacklightDeviceName(const CRegistry& registry)
{
    const std::wstring key = std::wstring(kLocalMachineRoot) + L"\\Drivers\\BuiltIn\\Backlight";
    const auto prefix = registry.GetString(key, L"Prefix");
    const auto index = registry.GetDword(key, L"Index");
    if (!prefix || !index) return L"BKL1:";
    // The signed cast prints as "%d" does: 0xFFFFFFFF becomes -1.
    return *prefix + std::to_wstring(static_cast<int32_t>(*index)) + L":";
}

} // namespace talvorn

/*
 * Looks up engines, their library paths and the default engine and book in the registry, reading
 * it afresh on each call. The lookups by engine name go through OpenEngineKey, which settles which
 * of the two engine keys is used.
 */
#include "engineplay/InstalledEngines.h"

#include "platform/Registry.h"
#include "platform/ProgramFolder.h"

#include <algorithm>

namespace talvorn {

namespace {

std::wstring StringValue(const CRegistry& registry, const std::wstring& key, const std::wstring& name)
{
    // A missing value and an empty one look the same to the callers.
    return registry.GetString(key, name).value_or(std::wstring());
}

} // namespace

void GetInstalledEngineNames(std::vector<std::wstring>& names, const CRegistry& registry)
{
    names = registry.GetSubKeyNames(kFirstEngineKey);
    for (auto& name : registry.GetSubKeyNames(kSecondEngineKey))
        names.push_back(std::move(name));
    // Sorting must come first, since unique removes only equal neighbours; an engine found under
    // both keys is then listed once.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

std::optional<std::wstring> OpenEngineKey(const std::wstring& name, const CRegistry& registry)
{
    // A backslash would make the name a path to a deeper key instead of one engine's subkey.
    if (name.empty() || name.find(L'\\') != std::wstring::npos) return std::nullopt;
    for (const wchar_t* engineKey : {kFirstEngineKey, kSecondEngineKey}) {
        const std::wstring key = std::wstring(engineKey) + L'\\' + name;
        if (registry.KeyExists(key)) return key;
    }
    return std::nullopt;
}

std::wstring GetEnginePath(const std::wstring& name, const CRegistry& registry)
{
    const auto key = OpenEngineKey(name, registry);
    if (!key) return {};
    std::wstring path = StringValue(registry, *key, L"");
    // Slashes are unified before the path is resolved against the program folder.
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return ResolveProgramFolderPath(path);
}

std::wstring GetEngineHelpRef(const std::wstring& name, const CRegistry& registry)
{
    const auto key = OpenEngineKey(name, registry);
    return key ? StringValue(registry, *key, L"HelpRef") : std::wstring();
}

std::wstring GetDefaultEngineName(const CRegistry& registry)
{
    std::wstring name = StringValue(registry, kFirstEngineKey, L"");
    // The name is returned as stored, without a check that such an engine is installed.
    if (name.empty()) name = StringValue(registry, kSecondEngineKey, L"");
    return name;
}

std::wstring GetDefaultBookPath(const CRegistry& registry)
{
    std::wstring path = StringValue(registry, kProgramKey, L"DefaultBook");
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return ResolveProgramFolderPath(path);
}

} // namespace talvorn

#pragma once
// The engines installed in the registry: each subkey of either engine key is
// one engine, named by the engine's name; its default value is the path of the
// engine library and its value "HelpRef" names the engine's help. The default
// value of an engine key names the default engine. Single values are looked up
// under the first engine key, then under the second.

#include <optional>
#include <string>
#include <vector>

namespace talvorn {

class CRegistry;

inline constexpr const wchar_t* kFirstEngineKey = L"HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4";
inline constexpr const wchar_t* kSecondEngineKey = L"HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines";
inline constexpr const wchar_t* kProgramKey = L"HKEY_LOCAL_MACHINE\\Software\\Corvane\\Talvorn 4";

// The subkey names of both engine keys, sorted by ordinal comparison, each
// name once.
void GetInstalledEngineNames(std::vector<std::wstring>& names, const CRegistry& registry);
// The full key path of the engine under the first engine key, else under the
// second; nothing when neither has it.
std::optional<std::wstring> OpenEngineKey(const std::wstring& name, const CRegistry& registry);
// The engine library's path; a relative path is taken from the program
// folder. Empty when the engine or its path is missing.
std::wstring GetEnginePath(const std::wstring& name, const CRegistry& registry);
std::wstring GetEngineHelpRef(const std::wstring& name, const CRegistry& registry);
// The default value of the first engine key, or when that is empty, of the
// second.
std::wstring GetDefaultEngineName(const CRegistry& registry);
std::wstring GetDefaultBookPath(const CRegistry& registry);

} // namespace talvorn

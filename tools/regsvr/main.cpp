// regsvr [-u] [--relative] PLUGIN REGISTRYFILE: lets a plug-in write its class
// registration into a registry file (-u: remove it). With --relative a
// plug-in inside the registry file's folder (a program folder) is named
// relative to that folder, so the folder can be moved as a whole.

#include "platform/Utf8.h"
#include "platform/com/ComRuntime.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolOutput.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

// The plug-in's path relative to the registry file's folder; empty when it
// lies outside that folder.
std::wstring PathInFolder(const std::filesystem::path& plugin, const std::filesystem::path& registryFile)
{
    const std::filesystem::path folder =
        std::filesystem::weakly_canonical(std::filesystem::absolute(registryFile)).parent_path();
    const std::filesystem::path relative = std::filesystem::weakly_canonical(plugin).lexically_relative(folder);
    if (relative.empty() || *relative.begin() == "..") return {};
    return talvorn::Utf8ToWide(relative.generic_string());
}

// Every value naming the plug-in by its full path names it by `relative`.
void NameRelative(talvorn::CRegistry& registry, const std::wstring& full, const std::wstring& relative)
{
    std::vector<std::pair<std::wstring, std::wstring>> found;
    registry.ForEachValue(
        [&](const std::wstring& key, const std::wstring& name, const talvorn::CRegistry::Value& value) {
            if (const auto* text = std::get_if<std::wstring>(&value); text && *text == full)
                found.emplace_back(key, name);
        });
    for (const auto& [key, name] : found)
        registry.SetString(key, name, relative);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace talvorn;
    CheckStandardOutputAtExit("regsvr");
    constexpr char kUsage[] = "usage: regsvr [-u] [--relative] PLUGIN REGISTRYFILE\n";
    ToolCommandLine line;
    if (const std::optional<int> end =
            ReadToolCommandLine(argc, argv, "regsvr", kUsage, {{"-u"}, {"--relative"}}, line))
        return *end;
    const std::vector<const char*>& arguments = line.operands;
    const bool unregister = line.Has("-u");
    const bool relative = line.Has("--relative");
    if (arguments.size() != 2) return PrintUsage(kUsage);
    const std::filesystem::path plugin = std::filesystem::absolute(arguments[0]);
    const std::wstring registryFile = Utf8ToWide(arguments[1]);
    try {
        CRegistry registry;
        registry.Load(registryFile);
        com::HRESULT result;
        const std::wstring full = Utf8ToWide(plugin.string());
        {
            com::CComRuntime runtime(registry);
            result = runtime.RegisterServer(full, unregister);
        }
        if (com::FAILED(result)) {
            std::fprintf(stderr, "regsvr: %s failed with 0x%08X\n", plugin.c_str(), static_cast<unsigned>(result));
            return 1;
        }
        if (relative && !unregister) {
            const std::wstring inFolder = PathInFolder(plugin, arguments[1]);
            if (inFolder.empty()) {
                std::fprintf(stderr, "regsvr: %s is not inside the registry file's folder\n", plugin.c_str());
                return 1;
            }
            NameRelative(registry, full, inFolder);
        }
        registry.Save(registryFile);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "regsvr: %s\n", error.what());
        return 1;
    }
    return 0;
}

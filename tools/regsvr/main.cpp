// regsvr [-u] PLUGIN REGISTRYFILE: lets a plug-in write its class
// registration into a registry file (-u: remove it).

#include "platform/Utf8.h"
#include "platform/com/ComRuntime.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

int main(int argc, char** argv)
{
    using namespace talvorn;
    const bool unregister = argc == 4 && std::strcmp(argv[1], "-u") == 0;
    if (argc != 3 && !unregister) {
        std::fprintf(stderr, "usage: regsvr [-u] PLUGIN REGISTRYFILE\n");
        return 2;
    }
    const std::filesystem::path plugin = std::filesystem::absolute(argv[argc - 2]);
    const std::wstring registryFile = Utf8ToWide(argv[argc - 1]);
    try {
        CRegistry registry;
        registry.Load(registryFile);
        com::HRESULT result;
        {
            com::CComRuntime runtime(registry);
            result = runtime.RegisterServer(Utf8ToWide(plugin.string()), unregister);
        }
        if (com::FAILED(result)) {
            std::fprintf(stderr, "regsvr: %s failed with 0x%08X\n", plugin.c_str(), static_cast<unsigned>(result));
            return 1;
        }
        registry.Save(registryFile);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "regsvr: %s\n", error.what());
        return 1;
    }
    return 0;
}

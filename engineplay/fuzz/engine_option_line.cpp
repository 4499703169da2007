// Feeds arbitrary option description lines, as an engine library gives them,
// to the option parser and the engine host's option rules.

#include "engineplay/EngineOption.h"

#include "core/util/CodePage.h"
#include "core/util/SettingsStore.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring line = Utf16ToWide(std::string_view(reinterpret_cast<const char*>(data), size), false);
    CEngineOption option;
    if (!option.Parse(line)) return 0;
    if (option.m_name.empty() || option.m_type == kOptionUnknown) std::abort();
    CSettingsStore store;
    option.StoreDefault(L"Engine", store);
    if (!option.IsSameValue(L"Engine", store, store)) std::abort();
    option.FormatValue(L"Engine", store);
    return 0;
}

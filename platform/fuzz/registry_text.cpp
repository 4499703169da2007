// Feeds arbitrary bytes to the registry file reader. Beyond not crashing, the
// registry that was read must write a text that reads back to the same text.

#include "platform/Registry.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRegistry registry;
    registry.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string first = registry.SaveToText();
    CRegistry again;
    again.LoadFromText(first);
    if (again.SaveToText() != first) std::abort();
    return 0;
}

// Feeds arbitrary bytes to the parser of the update service's answer.

#include "app/UpdateManifest.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Stops with a trap when an accepted manifest breaks the parser's rules on input size, the fields
// required with "available", a non-negative minor version or the https address. Refused input
// counts as a normal outcome and returns 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto manifest = talvorn::ParseUpdateManifest(text)) {
        if (size > talvorn::kMaxUpdateManifestSize) __builtin_trap();
        if (manifest->m_status == talvorn::UpdateStatus::Available &&
            (!manifest->m_minor || manifest->m_cabUrl.empty()))
            __builtin_trap();
        if (manifest->m_minor && *manifest->m_minor < 0) __builtin_trap();
        if (!manifest->m_cabUrl.empty() && !talvorn::IsHttpsUrl(manifest->m_cabUrl)) __builtin_trap();
    }
    return 0;
}

// Feeds arbitrary bytes to the CAB manifest reader. Beyond not crashing, every
// manifest it accepts names only destinations inside the install folder and
// entry names that stay in the staging folder, with modes 0755 or 0644 only,
// and writes a text that reads back to the same manifest.

#include "setup/CabManifest.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    const auto manifest = CCabManifest::Parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!manifest) return 0;
    for (const CManifestFile& file : manifest->m_files)
        if (!IsSafeDestination(file.m_destination) || !IsSafeEntryName(file.m_entryName) ||
            (file.m_mode != 0755 && file.m_mode != 0644))
            std::abort();
    const std::string text = manifest->Write();
    const auto again = CCabManifest::Parse(text, error);
    if (!again || again->Write() != text) std::abort();
    return 0;
}

// Feeds arbitrary stored playing-level blobs to the loader and checks that
// what loads stores and loads again unchanged.

#include "engineplay/AIMode.h"

#include <cstdint>
#include <cstdlib>
#include <span>

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CAIMode mode = CAIMode::FromBlob(std::span<const uint8_t>(data, size));
    const std::vector<uint8_t> blob = mode.ToBlob();
    if (!(CAIMode::FromBlob(blob) == mode)) std::abort();
    return 0;
}

// Feeds arbitrary text to the opening line reader.
#include "tools/matchtool/OpeningLines.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<talvorn::OpeningLine> lines;
    std::string error;
    talvorn::ReadOpeningLines(std::string_view(reinterpret_cast<const char*>(data), size), lines, error);
    return 0;
}

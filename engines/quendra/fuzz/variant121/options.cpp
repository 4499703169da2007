// Feeds arbitrary UTF-16 option names and values to the 12.1 library's
// SetOptionW, and arbitrary indices and buffer lengths to DescribeOptionW,
// checking the buffer protocol: the needed length is stored for every valid
// index and the text is copied only into a buffer large enough for it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engines/common/EngineInterface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    const int index = static_cast<int8_t>(data[0]);
    const int bufferLength = static_cast<int8_t>(data[1]);
    data += 2;
    size -= 2;
    std::vector<char16_t> units(size / 2);
    std::memcpy(units.data(), data, units.size() * 2);
    // Name and value are separated by the first zero unit.
    size_t split = 0;
    while (split < units.size() && units[split])
        ++split;
    std::vector<char16_t> name(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(split));
    std::vector<char16_t> value(units.begin() + static_cast<std::ptrdiff_t>(std::min(split + 1, units.size())),
                                units.end());
    name.push_back(0);
    value.push_back(0);
    const int result = SetOptionW(name.data(), value.data());
    if (result != 0 && result != 1) std::abort();

    std::vector<char16_t> buffer(bufferLength > 0 ? bufferLength + 1 : 1, u'#');
    int needed = -7;
    const int described = DescribeOptionW(index, bufferLength > 0 ? buffer.data() : nullptr, bufferLength, &needed);
    if (described != (index >= 0 && index <= 8 ? 1 : 0)) std::abort();
    if (!described) return needed == -7 ? 0 : (std::abort(), 0);
    if (needed < 2) std::abort();
    const bool copied = bufferLength > 0 && needed <= bufferLength;
    if (buffer[bufferLength > 0 ? bufferLength : 0] != u'#') std::abort();
    if (copied && buffer[needed - 1] != 0) std::abort();
    if (!copied && bufferLength > 0 && buffer[0] != u'#') std::abort();
    return 0;
}

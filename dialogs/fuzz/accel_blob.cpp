// Feeds arbitrary bytes to the stored shortcut set's reader. Beyond not
// crashing, every record read must have a key and only the five kept flag
// bits, and the set written from it must read back the same.

#include "dialogs/AccelSet.h"

#include <cstdint>
#include <cstdlib>

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AccelList list;
    ParseAccelBlob(std::span<const unsigned char>(data, size), list);
    if (list.size() > size / 8) std::abort();
    for (const CAcceleratorRecord& record : list)
        if (record.m_key == 0 || (record.m_flags & ~kAccelFlagMask) != 0) std::abort();
    AccelList again;
    ParseAccelBlob(WriteAccelBlob(list), again);
    if (again != list) std::abort();
    return 0;
}

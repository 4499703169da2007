/*
 * Steps a one-bit cursor upward through the mask; a cursor already at 0x8000 ends the walk with 0.
 */
#include "core/util/NextSetBit.h"

namespace talvorn {

uint32_t NextSetBit(uint32_t mask, uint32_t& cursor)
{
    uint32_t bit = cursor == 0 ? 1 : cursor << 1;
    for (; bit != 0 && bit <= 0x8000; bit <<= 1) {
        if (mask & bit) {
            cursor = bit;
            return bit;
        }
    }
    return 0;
}

} // namespace talvorn

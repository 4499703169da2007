#pragma once
// Walks the set bits 0-15 of a mask.

#include <cstdint>

namespace talvorn {

// The next set bit of the mask (as its value, 1 to 0x8000) after the
// cursor's bit; bit 0 is the first when the cursor is 0. The cursor is left
// on the bit found; 0 when no set bit is left.
uint32_t NextSetBit(uint32_t mask, uint32_t& cursor);

} // namespace talvorn

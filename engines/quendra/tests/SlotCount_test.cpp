// The bit count behind SlotCount against counting bit by bit.
#include <gtest/gtest.h>

#include "engines/quendra/EngineBoard.h"

using namespace quendra;

namespace {

int CountBitByBit(unsigned mask)
{
    int n = 0;
    for (; mask; mask >>= 1)
        n += static_cast<int>(mask & 1);
    return n;
}

TEST(SlotCountTest, AgreesWithCountingBitByBit)
{
    // Every slot mask, then wider words: single high bits, all ones, patterns.
    for (unsigned mask = 0; mask <= 0xFFFF; ++mask)
        ASSERT_EQ(SlotCount(mask), CountBitByBit(mask)) << mask;
    for (unsigned mask : {0x10000u, 0x80000000u, 0xFFFFFFFFu, 0xAAAAAAAAu, 0x12345678u, 0xFFFF0001u})
        EXPECT_EQ(SlotCount(mask), CountBitByBit(mask)) << mask;
}

} // namespace

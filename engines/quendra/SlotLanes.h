// Sixteen per-slot 16-bit values held in two SSE2 registers, so that asking
// every slot one question (is its value zero?) costs one compare per eight
// slots instead of a branch per slot.
#pragma once

#include <emmintrin.h>

namespace quendra {

struct SlotLanes {
    __m128i low;  // slots 0-7
    __m128i high; // slots 8-15
};

// The values valueAt(slot) of slots 0-15. The two registers are filled in
// turn so that neither waits on the other's inserts.
template <class ValueAt>
[[gnu::always_inline]] inline SlotLanes GatherSlotLanes(ValueAt valueAt)
{
    __m128i low = _mm_cvtsi32_si128(valueAt(0));
    __m128i high = _mm_cvtsi32_si128(valueAt(8));
    low = _mm_insert_epi16(low, valueAt(1), 1);
    high = _mm_insert_epi16(high, valueAt(9), 1);
    low = _mm_insert_epi16(low, valueAt(2), 2);
    high = _mm_insert_epi16(high, valueAt(10), 2);
    low = _mm_insert_epi16(low, valueAt(3), 3);
    high = _mm_insert_epi16(high, valueAt(11), 3);
    low = _mm_insert_epi16(low, valueAt(4), 4);
    high = _mm_insert_epi16(high, valueAt(12), 4);
    low = _mm_insert_epi16(low, valueAt(5), 5);
    high = _mm_insert_epi16(high, valueAt(13), 5);
    low = _mm_insert_epi16(low, valueAt(6), 6);
    high = _mm_insert_epi16(high, valueAt(14), 6);
    low = _mm_insert_epi16(low, valueAt(7), 7);
    high = _mm_insert_epi16(high, valueAt(15), 7);
    return {low, high};
}

// Each lane's value with only `bits` kept.
[[gnu::always_inline]] inline SlotLanes KeepLaneBits(SlotLanes lanes, short bits)
{
    const __m128i mask = _mm_set1_epi16(bits);
    return {_mm_and_si128(lanes.low, mask), _mm_and_si128(lanes.high, mask)};
}

// One bit per slot, set where the slot's value is zero.
[[gnu::always_inline]] inline unsigned ZeroSlots(SlotLanes lanes)
{
    const __m128i zero = _mm_setzero_si128();
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(lanes.low, zero), _mm_cmpeq_epi16(lanes.high, zero))));
}

} // namespace quendra

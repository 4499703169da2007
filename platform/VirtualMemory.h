#pragma once
// Memory straight from the system, past the heap: anonymous mappings, and
// how much physical memory is free.

#include <cstddef>
#include <cstdint>

namespace talvorn {

// The huge page size MapHugePageMemory aligns to.
constexpr size_t kHugePageBytes = size_t{2} << 20;

// A zero-filled, readable and writable private mapping of length bytes, or
// null when the system refuses it.
void* MapAnonymousMemory(size_t length);
// A zero-filled mapping like MapAnonymousMemory's, of length rounded up to a
// whole number of huge pages (written to *mappedLength) and starting on a
// huge-page boundary, which the system is asked to back with huge pages where
// it can: big tables probed at random then cost far fewer address-translation
// misses. Null when the system refuses the mapping.
void* MapHugePageMemory(size_t length, size_t* mappedLength);
// Returns a mapping made by MapAnonymousMemory or MapHugePageMemory; length
// as given or as mapped.
void UnmapMemory(void* start, size_t length);
// Bytes of physical memory free now; 0 when unknown.
uint64_t GetFreePhysicalMemory();

} // namespace talvorn

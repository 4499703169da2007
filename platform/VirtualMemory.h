#pragma once
// Memory straight from the system, past the heap: anonymous mappings, and
// how much physical memory is free.

#include <cstddef>
#include <cstdint>

namespace talvorn {

// A zero-filled, readable and writable private mapping of length bytes, or
// null when the system refuses it.
void* MapAnonymousMemory(size_t length);
// Returns a mapping made by MapAnonymousMemory; length as given there.
void UnmapMemory(void* start, size_t length);
// Bytes of physical memory free now; 0 when unknown.
uint64_t GetFreePhysicalMemory();

} // namespace talvorn

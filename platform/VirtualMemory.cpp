#include "platform/VirtualMemory.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace talvorn {

void* MapAnonymousMemory(size_t length)
{
    void* mapped = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return mapped == MAP_FAILED ? nullptr : mapped;
}

void* MapHugePageMemory(size_t length, size_t* mappedLength)
{
    if (length == 0 || length > SIZE_MAX - 2 * kHugePageBytes) return nullptr;
    const size_t rounded = (length + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    // Map one huge page more than needed, then return the unaligned head and
    // the tail beyond the rounded length.
    const size_t reserved = rounded + kHugePageBytes;
    void* mapped = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kHugePageBytes - 1) & ~uintptr_t{kHugePageBytes - 1};
    if (aligned > start) ::munmap(mapped, aligned - start);
    const uintptr_t end = start + reserved;
    if (end > aligned + rounded) ::munmap(reinterpret_cast<void*>(aligned + rounded), end - (aligned + rounded));
    // Only advice: without huge pages the mapping works as a plain one.
    ::madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
    *mappedLength = rounded;
    return reinterpret_cast<void*>(aligned);
}

void UnmapMemory(void* start, size_t length) { ::munmap(start, length); }

uint64_t GetFreePhysicalMemory()
{
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

} // namespace talvorn

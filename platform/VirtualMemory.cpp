#include "platform/VirtualMemory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace talvorn {

void* MapAnonymousMemory(size_t length)
{
    void* mapped = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return mapped == MAP_FAILED ? nullptr : mapped;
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

/*
 * Backs the allocate and release pair with malloc and free, ignoring the context pointer.
 */
#include "engines/skarrow/HostMemory.h"

#include <cstdlib>

namespace skarrow {

HostMemory MallocMemory()
{
    HostMemory memory;
    memory.allocate = [](void*, size_t byteCount) { return std::malloc(byteCount); };
    memory.release = [](void*, void* block) { std::free(block); };
    return memory;
}

} // namespace skarrow

#pragma once
// The allocate / free pair the engine takes all its memory from: the host's
// callbacks in the engine library, malloc and free in tests and tools.

#include <cstddef>

namespace skarrow {

struct HostMemory {
    void* context = nullptr;
    void* (*allocate)(void* context, size_t byteCount) = nullptr;
    void (*release)(void* context, void* block) = nullptr;

    void* Allocate(size_t byteCount) const { return allocate ? allocate(context, byteCount) : nullptr; }
    void Release(void* block) const
    {
        if (block && release) release(context, block);
    }
};

// malloc and free.
HostMemory MallocMemory();

} // namespace skarrow

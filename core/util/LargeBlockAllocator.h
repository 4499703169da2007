#pragma once
// Big blocks for the engines' memory. Blocks of a huge page and more come
// from a huge-page-aligned mapping (the engines' hash tables are probed at
// random, so address-translation misses cost them much); the rest, and those
// the system won't map, from the heap, or, when the heap can't supply a block
// above 1 MiB, from an anonymous memory mapping. Safe to call from several
// threads at once.

#include <cstddef>
#include <mutex>
#include <unordered_map>

namespace talvorn {

class CLargeBlockAllocator {
public:
    CLargeBlockAllocator() = default;
    virtual ~CLargeBlockAllocator();
    CLargeBlockAllocator(const CLargeBlockAllocator&) = delete;
    CLargeBlockAllocator& operator=(const CLargeBlockAllocator&) = delete;

    // An 8-byte-aligned block of size bytes, or null. Never throws.
    void* Allocate(size_t size);
    // Frees a block Allocate returned; null or an unknown address is ignored.
    void Free(void* block);
    // Frees every block still held.
    void FreeAll();
    size_t GetBlockCount() const;

protected:
    // The heap request; a seam for tests.
    virtual void* AllocateFromHeap(size_t size);

private:
    struct Block {
        void* start;         // the start of the underlying allocation
        size_t mappedLength; // 0 for heap blocks
    };
    static void Release(const Block& block);

    mutable std::mutex m_mutex;
    std::unordered_map<void*, Block> m_blocks;
};

} // namespace talvorn

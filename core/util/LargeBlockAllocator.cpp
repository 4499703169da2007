/*
 * Hands out aligned blocks from one of three sources and records each under the address the caller
 * receives. The record keeps the original start and the mapped length, which Free and FreeAll need
 * to give the memory back the right way. One mutex guards the table, while the memory itself is
 * released outside the lock.
 */
#include "core/util/LargeBlockAllocator.h"

#include "platform/VirtualMemory.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace talvorn {

namespace {

constexpr size_t kSlack = 8;
constexpr size_t kSmallestMappedBlock = 1024 * 1024;

} // namespace

CLargeBlockAllocator::~CLargeBlockAllocator() { FreeAll(); }

void* CLargeBlockAllocator::AllocateFromHeap(size_t size) { return std::malloc(size); }

void* CLargeBlockAllocator::Allocate(size_t size)
{
    // No allocation can exceed the largest object size; refusing here also
    // keeps size + 8 from wrapping around.
    if (size > static_cast<size_t>(std::numeric_limits<ptrdiff_t>::max()) - kSlack) return nullptr;
    const size_t total = size + kSlack;
    Block block{};
    if (total >= kHugePageBytes && total <= GetFreePhysicalMemory()) {
        size_t mappedLength = 0;
        if (void* mapped = MapHugePageMemory(total, &mappedLength)) block = {mapped, mappedLength};
    }
    if (block.start == nullptr) block = {AllocateFromHeap(total), 0};
    if (block.start == nullptr) {
        // Mapping is tried only for large blocks that fit into free physical memory.
        if (total <= kSmallestMappedBlock || total > GetFreePhysicalMemory()) return nullptr;
        void* mapped = MapAnonymousMemory(total);
        if (mapped == nullptr) return nullptr;
        block = {mapped, total};
    }
    const auto address = reinterpret_cast<uintptr_t>(block.start);
    // Rounds up to a multiple of 8: 0x1003 becomes 0x1008. This skips at most 7 bytes, which the
    // slack covers.
    void* aligned = reinterpret_cast<void*>((address + 7) & ~uintptr_t{7});
    try {
        const std::lock_guard lock(m_mutex);
        m_blocks.emplace(aligned, block);
    } catch (...) {
        Release(block);
        return nullptr;
    }
    return aligned;
}

void CLargeBlockAllocator::Free(void* address)
{
    if (address == nullptr) return;
    Block block{};
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_blocks.find(address);
        if (it == m_blocks.end()) return;
        block = it->second;
        // Erasing under the lock means two threads freeing the same address can't both release it.
        m_blocks.erase(it);
    }
    Release(block);
}

void CLargeBlockAllocator::FreeAll()
{
    std::unordered_map<void*, Block> blocks;
    {
        const std::lock_guard lock(m_mutex);
        blocks.swap(m_blocks);
    }
    for (const auto& entry : blocks)
        Release(entry.second);
}

size_t CLargeBlockAllocator::GetBlockCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_blocks.size();
}

void CLargeBlockAllocator::Release(const Block& block)
{
    if (block.mappedLength != 0)
        UnmapMemory(block.start, block.mappedLength);
    else
        std::free(block.start);
}

} // namespace talvorn

#pragma once
// Icon groups (resource type 14) and their images (type 3), as our resource
// compiler stores an icon file: a u16 0, a u16 1 and a u16 count, then per
// image 14 bytes: width, height (u8 each, 0 meaning 256), colour count,
// reserved, u16 planes, u16 bits per pixel, u32 image size, u16 icon id.
// An image is PNG bytes or a device-independent bitmap without file header.

#include "platform/Resource.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace talvorn {

struct CIconGroupEntry {
    int m_width = 0;
    int m_height = 0;
    uint8_t m_colourCount = 0;
    uint16_t m_planes = 0;
    uint16_t m_bitCount = 0;
    uint32_t m_size = 0;
    uint16_t m_iconId = 0;
};

// Nothing when the bytes are not a complete group.
std::optional<std::vector<CIconGroupEntry>> ParseIconGroup(std::span<const unsigned char> bytes);

// The entry whose width is nearest the size (ties: the larger one, then more
// bits per pixel); null for an empty group.
const CIconGroupEntry* PickIconImage(const std::vector<CIconGroupEntry>& group, int size);

struct CIconImage {
    CIconGroupEntry m_entry;
    std::span<const unsigned char> m_bytes;
};
// The image of group id nearest the size, from the module holding the group;
// nothing when the group or its image is missing or damaged.
std::optional<CIconImage> FindIconImage(const CResourceChain& chain, uint32_t groupId, int size);

} // namespace talvorn

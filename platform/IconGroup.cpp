/*
 * Decodes the directory of an icon group and picks the image that best fits a wanted width.
 * FindIconImage runs the whole path: it finds the module holding the group, parses the group,
 * picks an entry and fetches that entry's image from the same module. A step that fails ends the
 * search with nothing.
 */
#include "platform/IconGroup.h"

#include "platform/ByteReader.h"

#include <cstdlib>

namespace talvorn {

std::optional<std::vector<CIconGroupEntry>> ParseIconGroup(std::span<const unsigned char> bytes)
{
    ByteReader reader(bytes);
    uint16_t reserved = 0, type = 0, count = 0;
    // The length must match exactly: two images need 6 + 28 = 34 bytes. That is why the reads in
    // the loop below can ignore their results.
    if (!reader.U16(reserved) || !reader.U16(type) || !reader.U16(count) || reserved != 0 || type != 1 ||
        reader.Left() != 14u * count)
        return std::nullopt;
    std::vector<CIconGroupEntry> group(count);
    for (CIconGroupEntry& entry : group) {
        uint8_t width = 0, height = 0, unused = 0;
        reader.U8(width);
        reader.U8(height);
        reader.U8(entry.m_colourCount);
        reader.U8(unused);
        reader.U16(entry.m_planes);
        reader.U16(entry.m_bitCount);
        reader.U32(entry.m_size);
        reader.U16(entry.m_iconId);
        entry.m_width = width == 0 ? 256 : width;
        entry.m_height = height == 0 ? 256 : height;
    }
    return group;
}

// The result points into the group, so it is valid only while that vector lives unchanged.
const CIconGroupEntry* PickIconImage(const std::vector<CIconGroupEntry>& group, int size)
{
    const CIconGroupEntry* best = nullptr;
    for (const CIconGroupEntry& entry : group) {
        if (!best) {
            best = &entry;
            continue;
        }
        const int distance = std::abs(entry.m_width - size);
        const int bestDistance = std::abs(best->m_width - size);
        // For size 40, widths 32 and 48 are both 8 away and 48 wins. Entries equal in width and
        // bit count keep the earlier one.
        if (distance < bestDistance || (distance == bestDistance && entry.m_width > best->m_width) ||
            (entry.m_width == best->m_width && entry.m_bitCount > best->m_bitCount))
            best = &entry;
    }
    return best;
}

std::optional<CIconImage> FindIconImage(const CResourceChain& chain, uint32_t groupId, int size)
{
    const std::string groupType = NumberedType(RT_GROUP_ICON);
    const CResourceModule* module = chain.FindModule(groupType, groupId);
    if (!module) return std::nullopt;
    const auto group = ParseIconGroup(module->Find(groupType, groupId, chain.GetLanguage()));
    if (!group) return std::nullopt;
    const CIconGroupEntry* entry = PickIconImage(*group, size);
    if (!entry) return std::nullopt;
    const auto bytes = module->Find(NumberedType(RT_ICON), entry->m_iconId, chain.GetLanguage());
    // The group records each image's size; a different length means the two do not belong
    // together.
    if (bytes.empty() || bytes.size() != entry->m_size) return std::nullopt;
    // The entry is copied because the parsed group ends with this call; the bytes stay a view.
    return CIconImage{*entry, bytes};
}

} // namespace talvorn

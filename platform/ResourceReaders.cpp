/*
 * Turns the bytes of compiled resources into strings, menus, toolbars, accelerators and pictures,
 * and writes menus back to bytes. The parsers work on a plain span, mostly through a ByteReader
 * whose failed reads end the parse, while the functions that take a chain first find the span
 * there and then hand it to a parser. Menus are read and written by a pair of recursive functions
 * that share the end mark as the only sign of where a level stops.
 */
#include "platform/ResourceReaders.h"

#include "platform/ByteReader.h"

#include <algorithm>

namespace talvorn {

namespace {

// Low byte first: 0x1234 is written as 0x34, 0x12.
void PutU16(std::vector<unsigned char>& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void PutZeroText(std::vector<unsigned char>& out, const std::wstring& text)
{
    for (wchar_t c : text)
        PutU16(out, static_cast<unsigned>(c));
    PutU16(out, 0);
}

// Menus nest only as deep as a person can follow; a deeper tree is damage.
constexpr int kMaxMenuDepth = 16;

bool ParseMenuLevel(ByteReader& reader, std::vector<CMenuItemData>& items, int depth)
{
    // The top level is depth 0, so 17 levels are accepted. The limit also bounds the recursion
    // when the bytes are damaged.
    if (depth > kMaxMenuDepth) return false;
    for (;;) {
        CMenuItemData item;
        uint16_t flags = 0;
        if (!reader.U16(flags)) return false;
        // The end mark tells an item's position, so it is not stored with the item: flags 0x90 are
        // kept as 0x10, and WriteMenuLevel works the mark out anew.
        item.m_flags = flags & ~MF_END;
        if (!(flags & MF_POPUP)) {
            uint16_t id = 0;
            if (!reader.U16(id)) return false;
            item.m_id = id;
        }
        if (!reader.ZeroText(item.m_text)) return false;
        // A popup's items directly follow its text, so they must be read before this level's end
        // mark is tested, even when the popup is the last item here.
        if ((flags & MF_POPUP) && !ParseMenuLevel(reader, item.m_items, depth + 1)) return false;
        items.push_back(std::move(item));
        if (flags & MF_END) return true;
    }
}

void WriteMenuLevel(std::vector<unsigned char>& out, const std::vector<CMenuItemData>& items)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const CMenuItemData& item = items[i];
        // The mark follows the position alone, so items may be removed or reordered before
        // writing.
        const unsigned flags = (item.m_flags & ~MF_END) | (i + 1 == items.size() ? MF_END : 0);
        PutU16(out, flags);
        if (!item.IsPopup()) PutU16(out, item.m_id);
        PutZeroText(out, item.m_text);
        if (item.IsPopup()) WriteMenuLevel(out, item.m_items);
    }
}

void CollapseSeparators(std::vector<CMenuItemData>& items)
{
    // Going backwards keeps the indexes still to be visited valid after an erase. The last
    // separator of a run stays: A, S, S, S, B loses the item at 2, then the one at 1, and ends as
    // A, S, B.
    for (size_t i = items.size(); i-- > 1;)
        if (items[i].IsSeparator() && items[i - 1].IsSeparator())
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i - 1));
}

} // namespace

std::optional<std::wstring> ReadStringTableEntry(std::span<const unsigned char> block, uint32_t id)
{
    ByteReader reader(block);
    std::wstring text;
    // Entries vary in length, so the ones before the wanted one must be read to get past them. Id
    // 35 has place 3 in its block and takes four reads.
    for (uint32_t i = 0; i <= id % 16; ++i)
        if (!reader.CountedText(text)) return std::nullopt;
    return text;
}

std::optional<std::wstring> FindResourceString(const CResourceChain& chain, uint32_t id)
{
    // Blocks are numbered from 1: id 35 lies in block 3, which holds 32 to 47.
    const uint32_t blockId = id / 16 + 1;
    const std::string type = NumberedType(RT_STRING);
    const std::span<const unsigned char> block = chain.Find(type, blockId);
    if (block.empty()) return std::nullopt;
    std::optional<std::wstring> text = ReadStringTableEntry(block, id);
    // A block has an entry for each of its 16 ids, so an id without text appears as an empty one
    // and counts as missing.
    if (text && text->empty()) return std::nullopt;
    return text;
}

bool ParseToolBarResource(std::span<const unsigned char> bytes, CToolBarResource& toolbar)
{
    ByteReader reader(bytes);
    uint16_t version = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t count = 0;
    // The item count is checked before toolbar is touched, so a failure leaves the caller's value
    // as it was, and the reads in the loop below cannot run short.
    if (!reader.U16(version) || version != 1 || !reader.U16(width) || !reader.U16(height) || !reader.U16(count) ||
        reader.Left() / 2 < count)
        return false;
    toolbar = {};
    toolbar.m_imageSize = {width, height};
    toolbar.m_itemCount = count;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t command = 0;
        reader.U16(command);
        if (command != 0) toolbar.m_commands.push_back(command);
    }
    return true;
}

bool ReadToolBarResource(const CResourceChain& chain, uint32_t id, CToolBarResource& toolbar)
{
    return ParseToolBarResource(chain.Find(RT_TOOLBAR, id), toolbar);
}

std::vector<uint32_t> ParseStringIdList(std::span<const unsigned char> bytes)
{
    ByteReader reader(bytes);
    std::vector<uint32_t> ids;
    // Stops at the 0 or at the end of the bytes, so a list without its 0 still gives the ids read
    // so far.
    for (uint32_t id = 0; reader.U32(id) && id != 0;)
        ids.push_back(id);
    return ids;
}

bool LoadStringListResource(const CResourceChain& chain, uint32_t id, std::vector<std::wstring>& strings,
                            int leadingEmpty)
{
    strings.clear();
    const std::string type = NumberedType(RT_RCDATA);
    std::span<const unsigned char> bytes;
    if (const CResourceModule* own = chain.First(); own != nullptr && own->Contains(type, id))
        bytes = own->Find(type, id, chain.GetLanguage());
    else
        bytes = chain.Find(type, id);
    // An id without text still adds an empty entry, which keeps each string at the place its id
    // has in the list.
    for (uint32_t stringId : ParseStringIdList(bytes))
        strings.push_back(FindResourceString(chain, stringId).value_or(std::wstring()).substr(0, 255));
    // Tested before the leading entries go in, since those alone must not count as success. With
    // two ids and leadingEmpty 1 the result has three entries, the first id's text at index 1.
    if (strings.empty()) return false;
    // A negative count is raised to 0, as the cast would turn it into a huge one.
    strings.insert(strings.begin(), static_cast<size_t>(std::max(leadingEmpty, 0)), std::wstring());
    return true;
}

std::optional<std::vector<CMenuItemData>> ParseMenuResource(std::span<const unsigned char> bytes)
{
    ByteReader reader(bytes);
    uint16_t version = 0;
    uint16_t headerSize = 0;
    if (!reader.U16(version) || !reader.U16(headerSize) || version != 0 || reader.Left() < headerSize)
        return std::nullopt;
    for (uint16_t i = 0; i < headerSize; ++i) {
        uint16_t skip = 0;
        reader.U16(skip);
    }
    std::vector<CMenuItemData> items;
    // Damage at any depth rejects the whole menu; the items read until then are dropped.
    if (!ParseMenuLevel(reader, items, 0)) return std::nullopt;
    return items;
}

std::vector<unsigned char> WriteMenuResource(const std::vector<CMenuItemData>& items)
{
    std::vector<unsigned char> out;
    PutU16(out, 0);
    PutU16(out, 0);
    WriteMenuLevel(out, items);
    return out;
}

bool RemoveMenuCommand(std::vector<CMenuItemData>& items, unsigned id)
{
    // Popups are passed over here because they carry no command id of their own.
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const CMenuItemData& item) { return !item.IsPopup() && item.m_id == id; });
    bool removed = false;
    if (found != items.end()) {
        items.erase(found);
        removed = true;
    } else {
        // This level has no match, so the popups are searched in order until one removes an item.
        // That inner call has already collapsed the separators of its own level, and this level is
        // unchanged.
        for (CMenuItemData& item : items)
            if (item.IsPopup() && RemoveMenuCommand(item.m_items, id)) return true;
    }
    if (removed) CollapseSeparators(items);
    return removed;
}

std::vector<CAcceleratorRecord> ParseAcceleratorResource(std::span<const unsigned char> bytes)
{
    std::vector<CAcceleratorRecord> records;
    // A trailing piece shorter than a record is ignored: 20 bytes give at most two records.
    for (size_t offset = 0; offset + 8 <= bytes.size(); offset += 8) {
        const unsigned char* p = bytes.data() + offset;
        CAcceleratorRecord record;
        record.m_flags = static_cast<uint8_t>(p[0] & 0x1F);
        record.m_key = static_cast<uint16_t>(p[2] | p[3] << 8);
        record.m_command = static_cast<uint16_t>(p[4] | p[5] << 8);
        records.push_back(record);
        // The mark is read from the raw byte because m_flags has lost it: 0x89 is stored as 0x09.
        // The marked record itself is already in the list.
        if (p[0] & 0x80) break;
    }
    return records;
}

std::wstring ReadVersionString(std::span<const unsigned char> bytes, std::wstring_view key)
{
    ByteReader reader(bytes);
    std::wstring name;
    std::wstring value;
    // Both halves of a pair are read before the name is compared, which keeps the reader at the
    // start of a pair. The match is exact in case, and the first one wins.
    while (reader.CountedText(name) && reader.CountedText(value))
        if (name == key) return value;
    return {};
}

std::optional<CImageResource> FindImageResource(const CResourceChain& chain, const CResourceModule* module, uint32_t id)
{
    // The type outranks the chain's order: without a module, a PNG in a later module is preferred
    // to a GIF in the first.
    for (const char* type : {"PNG", "GIF", "TIFF"}) {
        const CResourceModule* holder = module ? module : chain.FindModule(type, id);
        if (holder != nullptr && holder->Contains(type, id))
            return CImageResource{type, holder->Find(type, id, chain.GetLanguage())};
    }
    return std::nullopt;
}

} // namespace talvorn

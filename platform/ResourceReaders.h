#pragma once
// Readers of the binary resource forms: string tables, toolbars, string
// lists, menus, accelerators, version strings and the image lookup.
//
// Forms (all integers little-endian):
//   string table (type 6): block b holds ids (b - 1) * 16 ... b * 16 - 1 as 16
//     entries of a u16 count and that many UTF-16 units;
//   toolbar (type 241): u16 version (1), image width, image height, item
//     count, then one u16 command id per item, 0 for a separator;
//   string list (RCDATA): u32 string ids ending with 0;
//   menu (type 4): u16 version 0, u16 header size 0, then items: u16 flags
//     (0x10 popup, 0x80 last of its level, 0x01 grayed, 0x08 checked, 0x200
//     checkable, 0x800 separator), for a non-popup a u16 command id, then the text as UTF-16
//     ending with 0; a popup's items follow it;
//   accelerators (type 9): 8-byte records: u8 flags (0x80 marks the last),
//     u8 0, u16 key, u16 command, u16 0;
//   version strings (type 16): pairs of u16 length + UTF-16 key, u16 length +
//     UTF-16 value.
// Every reader checks each count against the bytes left.

#include "platform/Geometry.h"
#include "platform/Resource.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace talvorn {

// Text of a string-table id from the chain; nothing when no module has it.
std::optional<std::wstring> FindResourceString(const CResourceChain& chain, uint32_t id);
// The text of id inside one string-table block's bytes.
std::optional<std::wstring> ReadStringTableEntry(std::span<const unsigned char> block, uint32_t id);

struct CToolBarResource {
    CSize m_imageSize;
    std::vector<unsigned> m_commands; // separators left out
    size_t m_itemCount = 0;           // separators included
};
// False when missing, short or not version 1.
bool ParseToolBarResource(std::span<const unsigned char> bytes, CToolBarResource& toolbar);
bool ReadToolBarResource(const CResourceChain& chain, uint32_t id, CToolBarResource& toolbar);

// The 0-ended list of u32 ids.
std::vector<uint32_t> ParseStringIdList(std::span<const unsigned char> bytes);
// The texts of string list `id` (RCDATA, found in the chain's first module,
// then anywhere in the chain), each cut to 255 characters, after
// `leadingEmpty` empty entries. False (and no entries) when the resource is
// missing or names no string.
bool LoadStringListResource(const CResourceChain& chain, uint32_t id, std::vector<std::wstring>& strings,
                            int leadingEmpty);

inline constexpr unsigned MF_GRAYED = 0x01;
inline constexpr unsigned MF_CHECKED = 0x08;
inline constexpr unsigned MF_POPUP = 0x10;
// The item shows a check mark when its command asks for one.
inline constexpr unsigned MF_CHECKABLE = 0x200;
inline constexpr unsigned MF_END = 0x80;
inline constexpr unsigned MF_SEPARATOR = 0x800;

struct CMenuItemData {
    std::wstring m_text;
    unsigned m_id = 0;
    unsigned m_flags = 0;
    std::vector<CMenuItemData> m_items; // a popup's items

    bool IsPopup() const { return (m_flags & MF_POPUP) != 0; }
    bool IsSeparator() const { return !IsPopup() && (m_flags & MF_SEPARATOR || (m_id == 0 && m_text.empty())); }
};

// The menu's top level; nothing when the bytes are damaged.
std::optional<std::vector<CMenuItemData>> ParseMenuResource(std::span<const unsigned char> bytes);
std::vector<unsigned char> WriteMenuResource(const std::vector<CMenuItemData>& items);

// Removes the item with the command from the tree (searching popups); after
// a removal a separator that directly precedes another separator goes too.
bool RemoveMenuCommand(std::vector<CMenuItemData>& items, unsigned id);

struct CAcceleratorRecord {
    uint8_t m_flags = 0;
    uint16_t m_key = 0;
    uint16_t m_command = 0;
    friend bool operator==(const CAcceleratorRecord&, const CAcceleratorRecord&) = default;
};
inline constexpr uint8_t FVIRTKEY = 0x01;
inline constexpr uint8_t FNOINVERT = 0x02;
inline constexpr uint8_t FSHIFT = 0x04;
inline constexpr uint8_t FCONTROL = 0x08;
inline constexpr uint8_t FALT = 0x10;
// Records up to the one marked last (or the end of the bytes); flags keep
// their low five bits.
std::vector<CAcceleratorRecord> ParseAcceleratorResource(std::span<const unsigned char> bytes);

// The value of key in a version-strings resource, empty when missing.
std::wstring ReadVersionString(std::span<const unsigned char> bytes, std::wstring_view key);

// Picture resources: the first of the types PNG, GIF and TIFF that holds id
// in the module (or the chain without one).
struct CImageResource {
    std::string m_type;
    std::span<const unsigned char> m_bytes;
};
std::optional<CImageResource> FindImageResource(const CResourceChain& chain, const CResourceModule* module,
                                                uint32_t id);

} // namespace talvorn

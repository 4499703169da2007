#pragma once
// Dialog templates (resource type 5) as our resource compiler writes them,
// all integers little-endian, texts as a u16 count of UTF-16 units:
//   u16 version (1), u32 dialog style, i16 x, y, cx, cy (dialog units),
//   u16 font size in points, font face, caption, u16 control count, then per
//   control: u32 style, i16 x, y, cx, cy, u16 id, class name, text.
// Class names are the device's ("BUTTON", "EDIT", "STATIC", "COMBOBOX",
// "LISTBOX", "msctls_updown32", ...) or a control class of the program.

#include "platform/Geometry.h"
#include "platform/Resource.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace talvorn {

// Window and control style bits the templates use.
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_TABSTOP = 0x00010000;
inline constexpr uint32_t BS_TYPEMASK = 0x0F;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x01;
inline constexpr uint32_t BS_CHECKBOX = 0x02;
inline constexpr uint32_t BS_AUTOCHECKBOX = 0x03;
inline constexpr uint32_t BS_RADIOBUTTON = 0x04;
inline constexpr uint32_t BS_GROUPBOX = 0x07;
inline constexpr uint32_t BS_AUTORADIOBUTTON = 0x09;
inline constexpr uint32_t BS_OWNERDRAW = 0x0B;
inline constexpr uint32_t ES_MULTILINE = 0x0004;
inline constexpr uint32_t ES_PASSWORD = 0x0020;
inline constexpr uint32_t ES_READONLY = 0x0800;
inline constexpr uint32_t SS_CENTER = 0x0001;
inline constexpr uint32_t SS_RIGHT = 0x0002;
inline constexpr uint32_t SS_TYPEMASK = 0x001F;
inline constexpr uint32_t SS_CENTERIMAGE = 0x0200;
inline constexpr uint32_t CBS_DROPDOWN = 0x0002;
inline constexpr uint32_t CBS_DROPDOWNLIST = 0x0003;

struct CDialogItemTemplate {
    uint32_t m_style = 0;
    CRect m_rect; // dialog units
    uint16_t m_id = 0;
    std::wstring m_class;
    std::wstring m_text;
};

struct CDialogTemplate {
    uint32_t m_style = 0;
    CRect m_rect; // dialog units
    uint16_t m_pointSize = 8;
    std::wstring m_faceName;
    std::wstring m_caption;
    std::vector<CDialogItemTemplate> m_items;

    const CDialogItemTemplate* FindItem(uint16_t id) const;
};

// Nothing when the bytes are not a complete template of version 1 (a count
// or text reaching past the end, trailing bytes after the last control).
std::optional<CDialogTemplate> ParseDialogTemplate(std::span<const unsigned char> bytes);
std::optional<CDialogTemplate> LoadDialogTemplate(const CResourceChain& chain, uint32_t id);

} // namespace talvorn

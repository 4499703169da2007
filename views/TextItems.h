#pragma once
// The records of the text item control: items (a piece of coloured text or a
// small picture), the fragments an item is laid out in, and the lines that
// hold the fragments from left to right.

#include "platform/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace talvorn {

namespace TextItemFlag {
inline constexpr uint32_t Inert = 0x2;        // taps ignored; selecting it clears the selection
inline constexpr uint32_t NewLine = 0x4;      // starts on a new line
inline constexpr uint32_t EndsLine = 0x8;     // the pen moves to the next line after it
inline constexpr uint32_t Centred = 0x10;     // picture centred in the view
inline constexpr uint32_t Underlined = 0x40;  // text in the underlined font
inline constexpr uint32_t MagentaKey = 0x100; // picture with 0xFF00FF transparent
} // namespace TextItemFlag

// An item's colour is 0x00BBGGRR as chosen for a light window; black is the
// plain text, which the control draws in the theme's text colour.
inline constexpr uint32_t kPlainTextColour = 0x000000;

// A picture shown by an item; the window side holds the pixels.
class CTextItemImage {
public:
    virtual ~CTextItemImage() = default;
    virtual CSize GetSize() const = 0;
};

struct CTextItem;

struct CTextFragment {
    CTextItem* m_owner = nullptr;
    CRect m_rect;
    int m_line = -1;
    int m_posInLine = -1;
    int m_first = -1; // first character of the owner's text it shows
    int m_count = 0;
};

struct CTextItem {
    std::shared_ptr<const CTextItemImage> m_image; // null for a text item
    std::wstring m_text;
    std::vector<std::unique_ptr<CTextFragment>> m_fragments;
    uint32_t m_colour = 0;
    uint32_t m_flags = 0;
    uintptr_t m_user1 = 0;
    uintptr_t m_user2 = 0;
    int m_indent = 0;

    bool IsInert() const { return (m_flags & TextItemFlag::Inert) != 0; }
    // The union of its fragments' rectangles.
    CRect Area() const;
};

struct CTextLine {
    CRect m_rect;
    std::vector<CTextFragment*> m_fragments;

    void Clear()
    {
        m_rect = {};
        m_fragments.clear();
    }
};

} // namespace talvorn

/*
 * Turns the bytes of a dialog resource into a CDialogTemplate, reading the fields strictly in
 * stored order through one ByteReader. A failed read anywhere gives up the whole template, so a
 * caller does not see a half-filled one.
 */
#include "platform/DialogTemplate.h"

#include "platform/ByteReader.h"

namespace talvorn {

namespace {

bool ReadRect(ByteReader& reader, CRect& rect)
{
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    if (!reader.I16(x) || !reader.I16(y) || !reader.I16(cx) || !reader.I16(cy)) return false;
    rect = CRect::FromSize(x, y, cx, cy);
    return true;
}

} // namespace

const CDialogItemTemplate* CDialogTemplate::FindItem(uint16_t id) const
{
    // The first control wins when an id occurs twice. The pointer leads into m_items and is valid
    // until that vector changes or the template is destroyed.
    for (const CDialogItemTemplate& item : m_items)
        if (item.m_id == id) return &item;
    return nullptr;
}

std::optional<CDialogTemplate> ParseDialogTemplate(std::span<const unsigned char> bytes)
{
    ByteReader reader(bytes);
    CDialogTemplate dialog;
    uint16_t version = 0;
    uint16_t count = 0;
    if (!reader.U16(version) || version != 1 || !reader.U32(dialog.m_style) || !ReadRect(reader, dialog.m_rect) ||
        !reader.U16(dialog.m_pointSize) || !reader.CountedText(dialog.m_faceName) ||
        !reader.CountedText(dialog.m_caption) || !reader.U16(count))
        return std::nullopt;
    // Each control takes at least 18 bytes: refuse a count the bytes cannot hold
    // before reserving room for it.
    if (reader.Left() / 18 < count) return std::nullopt;
    // The 18 bytes are style 4, rectangle 8, id 2 and two empty texts of 2 each; 35 bytes left
    // thus allow one control, not two.
    dialog.m_items.resize(count);
    for (CDialogItemTemplate& item : dialog.m_items)
        if (!reader.U32(item.m_style) || !ReadRect(reader, item.m_rect) || !reader.U16(item.m_id) ||
            !reader.CountedText(item.m_class) || !reader.CountedText(item.m_text))
            return std::nullopt;
    if (reader.Left() != 0) return std::nullopt;
    return dialog;
}

std::optional<CDialogTemplate> LoadDialogTemplate(const CResourceChain& chain, uint32_t id)
{
    return ParseDialogTemplate(chain.Find(RT_DIALOG, id));
}

} // namespace talvorn

#include "widgets/SymbolMenu.h"

#include "core/chess/NagText.h"
#include "core/chess/SymbolAnnotation.h"

namespace talvorn {
namespace {

constexpr int kSlotCount = 3;
constexpr int kLastCode = static_cast<int>(ID_SYMBOL_LAST - ID_SYMBOL_FIRST);

// The slot whose "(No)" item the popup holds, or -1.
int SlotOfPopup(const CMenuItemData& popup)
{
    for (const CMenuItemData& item : popup.m_items)
        for (int slot = 0; slot < kSlotCount; ++slot)
            if (!item.IsPopup() && item.m_id == SymbolNoneCommand(slot)) return slot;
    return -1;
}

void FillSlot(CMenuItemData& popup, int slot)
{
    // Code 0 is no symbol at all: the "(No)" item stands for it.
    for (int code = 1; code <= kLastCode; ++code) {
        std::wstring description;
        if (SymbolSlotOf(code) != slot || !GetNagDescription(code, description)) continue;
        CMenuItemData item;
        item.m_text = description;
        item.m_id = SymbolCommand(code);
        item.m_flags = MF_CHECKABLE; // the slot's current code carries the mark
        popup.m_items.push_back(std::move(item));
    }
}

} // namespace

void AddSymbolMenuItems(std::vector<CMenuItemData>& items)
{
    for (CMenuItemData& item : items) {
        if (!item.IsPopup()) continue;
        const int slot = SlotOfPopup(item);
        if (slot >= 0)
            FillSlot(item, slot);
        else
            AddSymbolMenuItems(item.m_items);
    }
}

} // namespace talvorn

/*
 * Finds a combo item by its stored number with a linear scan, and reads string-table text with a
 * literal to use when the table gives none.
 */
#include "dialogs/ComboItem.h"

#include "core/util/StringTable.h"

namespace talvorn {

int FindComboItem(const std::vector<CComboItem>& items, intptr_t data)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].m_data == data) return static_cast<int>(i);
    return -1;
}

std::wstring ResourceTextOr(unsigned id, const wchar_t* fallback)
{
    const std::wstring& text = LoadResourceString(id);
    return text.empty() ? std::wstring(fallback) : text;
}

} // namespace talvorn

/*
 * Fills combos from item tables and selects by data value; both calls need the same table, because
 * an item's index there serves as its row.
 */
#include "dialogs/ui/SettingsPageHelpers.h"

#include "widgets/ui/ComboHelpers.h"

namespace talvorn {

void FillCombo(wxComboBox& combo, const std::vector<CComboItem>& items)
{
    std::vector<std::wstring> texts;
    std::vector<intptr_t> data;
    for (const CComboItem& item : items) {
        texts.push_back(item.m_text);
        data.push_back(item.m_data);
    }
    // Drops the old rows, so a refill replaces them.
    combo.Clear();
    FillComboFromStringArray(combo, texts, &data);
}

void SelectComboData(wxComboBox& combo, const std::vector<CComboItem>& items, intptr_t data)
{
    combo.SetSelection(FindComboItem(items, data));
}

} // namespace talvorn

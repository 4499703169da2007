#pragma once
// Combo boxes and lists filled from texts with item data, and numbers shown
// in combo texts. Item data are set by position, so the controls must not
// sort.

#include <wx/ctrlsub.h>
#include <wx/textentry.h>

#include <cstdint>
#include <string>
#include <vector>

namespace talvorn {

void FillComboFromStringArray(wxItemContainer& combo, const std::vector<std::wstring>& strings,
                              const std::vector<intptr_t>* data = nullptr);
void FillComboFromStringIds(wxItemContainer& combo, const unsigned* ids, size_t count,
                            const std::vector<intptr_t>* data = nullptr);
// The selected item's data; 0 without a selection.
intptr_t GetComboSelectedData(const wxItemContainer& combo);
// Selects the first item with the data; false when none has it.
bool SelectComboItemByData(wxItemContainer& combo, intptr_t data);
// Selects the item whose text equals the text; its index or -1.
int SelectComboExactString(wxItemContainer& combo, const std::wstring& text);

int GetComboTextAsInt(const wxTextEntry& entry);
void SetComboTextInt(wxTextEntry& entry, int value, const wchar_t* zeroText);

} // namespace talvorn

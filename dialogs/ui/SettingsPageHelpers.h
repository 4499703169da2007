#pragma once
// What the options sheet's pages share: filling combos from item tables and
// finding their template controls.

#include "dialogs/ComboItem.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/window.h>

#include <vector>

namespace talvorn {

void FillCombo(wxComboBox& combo, const std::vector<CComboItem>& items);
// Selects the item with the data; nothing when none has it.
void SelectComboData(wxComboBox& combo, const std::vector<CComboItem>& items, intptr_t data);

template <typename Control>
Control* FindControl(wxWindow& page, int id)
{
    return dynamic_cast<Control*>(page.FindWindow(id));
}

inline bool IsChecked(wxWindow& page, int id)
{
    const auto* box = FindControl<wxCheckBox>(page, id);
    return box != nullptr && box->GetValue();
}

inline void SetChecked(wxWindow& page, int id, bool checked)
{
    if (auto* box = FindControl<wxCheckBox>(page, id)) box->SetValue(checked);
}

} // namespace talvorn

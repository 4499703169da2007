#pragma once
// What the data dialogs and sheets share: binding their template's edits,
// numeric edits, player combos and ".." buttons to the program's controls,
// and drop-down lists whose items carry data.

#include "dialogs/GameDataForms.h"
#include "platform/ui/DialogTemplateWx.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <optional>
#include <string>
#include <vector>

namespace talvorn {

// CEditCtx at the template's place; `maxLength` 0 for no limit.
void BindEditCtx(CControlBindings& bindings, uint16_t id, int maxLength = 0, bool digitsOnly = false);
// CSpinEdit with its range.
void BindSpinEdit(CControlBindings& bindings, uint16_t id, int low, int high, int maxLength = 0);
// CCmbCtx: a list whose text may also be typed.
void BindCmbCtx(CControlBindings& bindings, uint16_t id);
// CAutoBoldButton.
void BindBoldButton(CControlBindings& bindings, uint16_t id);

// The window of the id as a control class; null when missing or of another class.
template <typename Control>
Control* FindControl(wxWindow& parent, int id)
{
    return dynamic_cast<Control*>(parent.FindWindow(id));
}

// Drop-down lists with data: filled with the items' texts, selected by an
// item's data (none when no item has it), read as the selected item's data.
void FillList(wxComboBox& list, const std::vector<CListItem>& items);
void SelectListData(wxComboBox& list, const std::vector<CListItem>& items, std::optional<int> data);
std::optional<int> SelectedListData(const wxComboBox& list, const std::vector<CListItem>& items);

// Whether the window's top-level window is shown: the layout helpers work in
// screen coordinates, so controls are placed only then.
bool IsLaidOutOnScreen(const wxWindow& window);

// Text of a control that may be missing (empty then).
std::wstring TextOf(wxWindow& parent, int id);
void SetTextOf(wxWindow& parent, int id, const std::wstring& text);
bool CheckOf(wxWindow& parent, int id);
void SetCheckOf(wxWindow& parent, int id, bool check);

} // namespace talvorn

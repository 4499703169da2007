/*
 * Connects dialog templates with wxWidgets controls. The Bind functions register factories that
 * build a control from its template item, and the other functions fill, read and set controls,
 * mostly by id. Reading an absent control gives empty text or an unchecked box and setting one
 * does nothing, so callers need no checks of their own.
 */
#include "dialogs/ui/DataDialogControls.h"

#include "widgets/ui/AutoBoldButton.h"
#include "widgets/ui/EditCtx.h"
#include "widgets/ui/SpinEdit.h"
#include "platform/DialogTemplate.h"

#include <wx/toplevel.h>
#include <wx/valtext.h>

namespace talvorn {

namespace {

// Translates Windows style bits. The border works in reverse: an item without WS_BORDER must ask
// for wxBORDER_NONE, or wxWidgets would choose a border itself.
long EditStyle(const CDialogItemTemplate& item)
{
    long style = 0;
    if (item.m_style & ES_MULTILINE) style |= wxTE_MULTILINE;
    if (item.m_style & ES_READONLY) style |= wxTE_READONLY;
    if (!(item.m_style & WS_BORDER)) style |= wxBORDER_NONE;
    return style;
}

} // namespace

void BindEditCtx(CControlBindings& bindings, uint16_t id, int maxLength, bool digitsOnly)
{
    // The limits are captured by value, since the factory can run after this call has returned.
    bindings.Bind(id, [maxLength, digitsOnly](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
        auto* edit = new CEditCtx(&parent, item.m_id, wxString(item.m_text), rect.GetPosition(), rect.GetSize(),
                                  EditStyle(item));
        // A length of zero or less sets no limit.
        if (maxLength > 0) edit->SetMaxLength(static_cast<unsigned long>(maxLength));
        // SetValidator keeps its own clone, so a temporary will do.
        if (digitsOnly) edit->SetValidator(wxTextValidator(wxFILTER_DIGITS));
        return edit;
    });
}

void BindSpinEdit(CControlBindings& bindings, uint16_t id, int low, int high, int maxLength)
{
    bindings.Bind(id, [low, high, maxLength](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
        auto* spin = new CSpinEdit(&parent, item.m_id, wxString(item.m_text), rect.GetPosition(), rect.GetSize(),
                                   EditStyle(item));
        spin->SetRange(low, high);
        if (maxLength > 0) spin->SetMaxLength(static_cast<unsigned long>(maxLength));
        return spin;
    });
}

void BindCmbCtx(CControlBindings& bindings, uint16_t id)
{
    bindings.Bind(id, [](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
        // Unlike the edit fields, the combo takes neither text nor style from its template item.
        return new CCmbCtx(&parent, item.m_id, rect.GetPosition(), rect.GetSize());
    });
}

void BindBoldButton(CControlBindings& bindings, uint16_t id)
{
    bindings.Bind(id, [](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
        return new CAutoBoldButton(&parent, item.m_id, wxString(item.m_text), rect.GetPosition(), rect.GetSize());
    });
}

void FillList(wxComboBox& list, const std::vector<CListItem>& items)
{
    // Clearing first keeps combo index n equal to items[n], which the two functions below depend
    // on. It also drops the selection.
    list.Clear();
    for (const CListItem& item : items)
        list.Append(wxString(item.m_text));
}

void SelectListData(wxComboBox& list, const std::vector<CListItem>& items, std::optional<int> data)
{
    // With items whose data are 5, 7 and 9, data 7 selects index 1. No data, or data not in the
    // list, clears the selection.
    const std::optional<int> index = data ? FindItemByData(items, *data) : std::nullopt;
    list.SetSelection(index ? *index : wxNOT_FOUND);
}

std::optional<int> SelectedListData(const wxComboBox& list, const std::vector<CListItem>& items)
{
    const int index = list.GetSelection();
    // The negative test comes first because -1, nothing selected, would turn into a huge number in
    // the cast.
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return std::nullopt;
    return items[static_cast<size_t>(index)].m_data;
}

// Asks the top-level window and not the window itself, so a page on a hidden tab of a visible
// sheet counts as on screen.
bool IsLaidOutOnScreen(const wxWindow& window)
{
    const wxWindow* top = wxGetTopLevelParent(const_cast<wxWindow*>(&window));
    return top != nullptr && top->IsShown();
}

std::wstring TextOf(wxWindow& parent, int id)
{
    if (auto* edit = FindControl<wxTextCtrl>(parent, id)) return edit->GetValue().ToStdWstring();
    if (auto* combo = FindControl<wxComboBox>(parent, id)) return combo->GetValue().ToStdWstring();
    return {};
}

// ChangeValue sends no text event, so handlers do not take a loaded value for user input.
void SetTextOf(wxWindow& parent, int id, const std::wstring& text)
{
    if (auto* edit = FindControl<wxTextCtrl>(parent, id))
        edit->ChangeValue(wxString(text));
    else if (auto* combo = FindControl<wxComboBox>(parent, id))
        combo->ChangeValue(wxString(text));
}

bool CheckOf(wxWindow& parent, int id)
{
    auto* box = FindControl<wxCheckBox>(parent, id);
    return box != nullptr && box->GetValue();
}

void SetCheckOf(wxWindow& parent, int id, bool check)
{
    if (auto* box = FindControl<wxCheckBox>(parent, id)) box->SetValue(check);
}

} // namespace talvorn

#include "views/ui/RelayoutDialog.h"

#include "platform/DialogTemplate.h"
#include "platform/ui/DialogTemplateWx.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/listbox.h>

#include <algorithm>

namespace talvorn {

namespace {

constexpr uint16_t kNoId = 0xFFFF;

bool IsClass(const std::wstring& name, const wchar_t* other) { return wxString(name).IsSameAs(other, false); }

} // namespace

bool RelayoutDialog(const CResourceChain& chain, wxWindow& dialog, uint32_t templateId, int top, const wxSize& limit)
{
    const std::optional<CDialogTemplate> dialogTemplate = LoadDialogTemplate(chain, templateId);
    if (!dialogTemplate) return false;
    if (limit != wxDefaultSize)
        ApplyTemplateFit(dialog, FitTemplate(*dialogTemplate, dialog, wxSize(limit.x, limit.y - top), true));
    bool allMoved = true;
    int unnamed = 0;
    std::vector<CPlacedControl> placed;
    dialog.Freeze();
    for (const CDialogItemTemplate& item : dialogTemplate->m_items) {
        if (item.m_id == kNoId) {
            ++unnamed;
            continue;
        }
        wxWindow* control = dialog.FindWindow(item.m_id);
        if (control == nullptr || control->GetParent() != &dialog) {
            allMoved = false;
            continue;
        }
        wxRect rect = DialogUnitsToPixels(dialog, item.m_rect);
        rect.y += top;
        // A combo box keeps its own height (the template's holds the list),
        // or takes the toolkit's where an earlier placement left it none.
        if (IsClass(item.m_class, L"COMBOBOX"))
            rect.height = control->GetSize().y > 0 ? control->GetSize().y : control->GetBestSize().y;
        placed.push_back({control, rect});
        // Boxes and labels as wide as their text (a label broken to "Move"
        // where the units shrank); what then reaches past the dialog's edge
        // the dialog fits itself.
        if (dynamic_cast<wxCheckBox*>(control) != nullptr || dynamic_cast<wxRadioButton*>(control) != nullptr)
            rect = AtLeastBestSize(*control, rect);
        if (dynamic_cast<wxStaticText*>(control) != nullptr && !item.m_text.empty())
            rect.width = std::max(rect.width, control->GetTextExtent(wxString(item.m_text)).x + 4);
        control->SetSize(rect);
        const bool textual = IsClass(item.m_class, L"BUTTON") || IsClass(item.m_class, L"STATIC");
        if (textual && !item.m_text.empty()) control->SetLabel(wxString(item.m_text));
        if (auto* combo = dynamic_cast<wxComboBox*>(control)) {
            if (combo->GetSelection() != wxNOT_FOUND) combo->SetSelection(combo->GetSelection());
        } else if (auto* list = dynamic_cast<wxListBox*>(control)) {
            if (list->GetSelection() != wxNOT_FOUND) list->SetSelection(list->GetSelection());
        }
    }
    // Rows the toolkit draws taller than the template's push those below.
    SpreadGrownRows(placed);
    dialog.Thaw();
    return allMoved && unnamed <= 1;
}

} // namespace talvorn

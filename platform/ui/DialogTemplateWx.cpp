#include "platform/ui/DialogTemplateWx.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace talvorn {

namespace {

// Labels carry the templates' "no id" 0xFFFF, which wx does not take.
constexpr uint16_t kNoControlId = 0xFFFF;
int WxIdOf(const CDialogItemTemplate& item)
{
    return item.m_id == kNoControlId ? static_cast<int>(wxID_ANY) : static_cast<int>(item.m_id);
}

bool SameClass(const std::wstring& name, const wchar_t* other)
{
    return wxString(name).IsSameAs(other, false);
}

wxWindow* MakeButton(wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect)
{
    const wxString text(item.m_text);
    switch (item.m_style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
        return new wxCheckBox(&parent, WxIdOf(item), text, rect.GetPosition(), rect.GetSize());
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return new wxRadioButton(&parent, WxIdOf(item), text, rect.GetPosition(), rect.GetSize());
    case BS_GROUPBOX:
        return new wxStaticBox(&parent, WxIdOf(item), text, rect.GetPosition(), rect.GetSize());
    default: {
        auto* button = new wxButton(&parent, WxIdOf(item), text, rect.GetPosition(), rect.GetSize());
        if ((item.m_style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) button->SetDefault();
        return button;
    }
    }
}

wxWindow* MakeStatic(wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect)
{
    long style = wxST_NO_AUTORESIZE;
    switch (item.m_style & SS_TYPEMASK) {
    case SS_CENTER: style |= wxALIGN_CENTRE_HORIZONTAL; break;
    case SS_RIGHT: style |= wxALIGN_RIGHT; break;
    default: break;
    }
    return new wxStaticText(&parent, WxIdOf(item), wxString(item.m_text), rect.GetPosition(), rect.GetSize(), style);
}

wxWindow* MakeEdit(wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect)
{
    long style = 0;
    if (item.m_style & ES_MULTILINE) style |= wxTE_MULTILINE;
    if (item.m_style & ES_PASSWORD) style |= wxTE_PASSWORD;
    if (item.m_style & ES_READONLY) style |= wxTE_READONLY;
    if (!(item.m_style & WS_BORDER)) style |= wxBORDER_NONE;
    return new wxTextCtrl(&parent, WxIdOf(item), wxString(item.m_text), rect.GetPosition(), rect.GetSize(), style);
}

} // namespace

const ControlMaker* CControlBindings::Find(uint16_t id) const
{
    const auto found = m_makers.find(id);
    return found == m_makers.end() ? nullptr : &found->second;
}

wxFont MakeTemplateFont(const CDialogTemplate& dialog, const wxWindow& window)
{
    wxFont font = window.GetFont();
    if (!font.IsOk()) font = *wxNORMAL_FONT;
    if (dialog.m_pointSize > 0) font.SetPointSize(dialog.m_pointSize);
    if (!dialog.m_faceName.empty()) font.SetFaceName(wxString(dialog.m_faceName));
    return font;
}

wxRect DialogUnitsToPixels(const wxWindow& window, const CRect& units)
{
    const wxPoint topLeft = window.ConvertDialogToPixels(wxPoint(units.left, units.top));
    const wxPoint bottomRight = window.ConvertDialogToPixels(wxPoint(units.right, units.bottom));
    return wxRect(topLeft, wxSize(bottomRight.x - topLeft.x, bottomRight.y - topLeft.y));
}

wxWindow* MakePlainControl(wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect)
{
    if (SameClass(item.m_class, L"BUTTON")) return MakeButton(parent, item, rect);
    if (SameClass(item.m_class, L"STATIC")) return MakeStatic(parent, item, rect);
    if (SameClass(item.m_class, L"EDIT")) return MakeEdit(parent, item, rect);
    if (SameClass(item.m_class, L"COMBOBOX")) {
        const long style = (item.m_style & 3) == CBS_DROPDOWNLIST ? wxCB_READONLY : 0;
        return new wxComboBox(&parent, WxIdOf(item), wxString(), rect.GetPosition(), rect.GetSize(), 0, nullptr, style);
    }
    if (SameClass(item.m_class, L"LISTBOX"))
        return new wxListBox(&parent, WxIdOf(item), rect.GetPosition(), rect.GetSize());
    if (SameClass(item.m_class, L"msctls_updown32"))
        return new wxSpinButton(&parent, WxIdOf(item), rect.GetPosition(), rect.GetSize(), wxSP_HORIZONTAL);
    if (SameClass(item.m_class, L"msctls_trackbar32"))
        return new wxSlider(&parent, WxIdOf(item), 0, 0, 100, rect.GetPosition(), rect.GetSize());
    if (SameClass(item.m_class, L"msctls_progress32"))
        return new wxGauge(&parent, WxIdOf(item), 100, rect.GetPosition(), rect.GetSize());
    return new wxWindow(&parent, WxIdOf(item), rect.GetPosition(), rect.GetSize());
}

std::vector<wxWindow*> CreateDialogControls(wxWindow& parent, const CDialogTemplate& dialog,
                                            const CControlBindings& bindings)
{
    parent.SetFont(MakeTemplateFont(dialog, parent));
    parent.SetClientSize(DialogUnitsToPixels(parent, dialog.m_rect).GetSize());
    std::vector<wxWindow*> controls;
    for (const CDialogItemTemplate& item : dialog.m_items) {
        wxRect rect = DialogUnitsToPixels(parent, item.m_rect);
        // A combo box's template height includes its dropped-down list; the
        // control itself takes its own height.
        if (SameClass(item.m_class, L"COMBOBOX")) rect.height = wxDefaultCoord;
        const ControlMaker* maker = bindings.Find(item.m_id);
        wxWindow* control = maker ? (*maker)(parent, item, rect) : MakePlainControl(parent, item, rect);
        if (!control) continue;
        if (!(item.m_style & WS_VISIBLE)) control->Hide();
        if (item.m_style & WS_DISABLED) control->Disable();
        controls.push_back(control);
    }
    return controls;
}

} // namespace talvorn

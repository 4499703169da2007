#include "platform/ui/DialogTemplateWx.h"

#include "platform/ScreenMetrics.h"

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
#include <wx/toplevel.h>

#include <algorithm>
#include <cmath>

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

wxWindow* AtLeastItsHeight(wxWindow* control, const wxRect& rect)
{
    const wxRect least = AtLeastBestHeight(*control, rect);
    if (least != rect) control->SetSize(least);
    return control;
}

wxWindow* MakeButton(wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect)
{
    const wxString text(item.m_text);
    switch (item.m_style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
        return AtLeastItsHeight(new wxCheckBox(&parent, WxIdOf(item), text, rect.GetPosition(), rect.GetSize()), rect);
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return AtLeastItsHeight(new wxRadioButton(&parent, WxIdOf(item), text, rect.GetPosition(), rect.GetSize()),
                                rect);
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

namespace {

wxSize TemplatePixelSize(const CDialogTemplate& dialog, const wxWindow& parent, const wxFont& font)
{
    wxWindow probe(const_cast<wxWindow*>(&parent), wxID_ANY, wxDefaultPosition, wxSize(0, 0));
    probe.Hide();
    probe.SetFont(font);
    return DialogUnitsToPixels(probe, dialog.m_rect).GetSize();
}

} // namespace

wxFont FitTemplateFont(const CDialogTemplate& dialog, const wxWindow& window, const wxSize& limit)
{
    wxFont font = MakeTemplateFont(dialog, window);
    if (limit.x <= 0 && limit.y <= 0) return font;
    constexpr double kSmallestPoints = 5.0;
    // Text does not scale exactly with the point size: shrink by the
    // overshoot until the template fits, a few steps at most.
    for (int step = 0; step < 8; ++step) {
        const wxSize size = TemplatePixelSize(dialog, window, font);
        double factor = 1.0;
        if (limit.x > 0 && size.x > limit.x) factor = std::min(factor, static_cast<double>(limit.x) / size.x);
        if (limit.y > 0 && size.y > limit.y) factor = std::min(factor, static_cast<double>(limit.y) / size.y);
        const double points = font.GetFractionalPointSize();
        if (factor >= 1.0 || points <= kSmallestPoints) break;
        font.SetFractionalPointSize(std::max(kSmallestPoints, std::min(points * factor, points - 0.25)));
    }
    return font;
}

wxSize DialogClientLimit(const wxWindow& dialog, const wxSize& reserve)
{
    const CScreenInfo screen = GetScreenInfo();
    const CRect area = screen.m_workArea.IsEmpty() ? CRect{0, 0, screen.m_width, screen.m_height} : screen.m_workArea;
    const wxWindow* top = wxGetTopLevelParent(const_cast<wxWindow*>(&dialog));
    const wxSize frame = top != nullptr ? top->GetSize() - top->GetClientSize() : wxSize(0, 0);
    return wxSize(std::max(1, area.Width() - std::max(0, frame.x) - reserve.x),
                  std::max(1, area.Height() - std::max(0, frame.y) - reserve.y));
}

wxRect DialogUnitsToPixels(const wxWindow& window, const CRect& units)
{
    // The window's own font, where wx would take its top-level window's: a
    // property page has the template's font, its sheet another.
    const wxSize letters = window.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int unitX = (letters.x / 26 + 1) / 2;
    const int unitY = letters.y;
    const auto x = [unitX](int v) { return static_cast<int>(std::lround(static_cast<double>(v) * unitX / 4)); };
    const auto y = [unitY](int v) { return static_cast<int>(std::lround(static_cast<double>(v) * unitY / 8)); };
    const wxPoint topLeft(x(units.left), y(units.top));
    return wxRect(topLeft, wxSize(x(units.right) - topLeft.x, y(units.bottom) - topLeft.y));
}

wxRect AtLeastBestHeight(const wxWindow& control, const wxRect& rect)
{
    const int least = control.GetBestSize().y;
    if (rect.height <= 0 || rect.height >= least) return rect;
    return wxRect(rect.x, rect.y - (least - rect.height) / 2, rect.width, least);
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
                                            const CControlBindings& bindings, const wxSize& limit)
{
    parent.SetFont(FitTemplateFont(dialog, parent, limit));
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

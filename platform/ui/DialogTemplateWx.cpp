/*
 * Turns a parsed dialog template into live wx controls, converting dialog units to pixels through
 * the parent window's font. CreateDialogControls drives the work: it fits the template to a size
 * limit, makes the controls from the bindings or by window class, then pushes down rows that came
 * out taller than designed. The fit is a font plus two shrink factors, and ApplyTemplateFit leaves
 * both on the window, where DialogUnitsToPixels reads them back. A window must therefore be fitted
 * before its units are converted. The same conversion on a hidden probe window measures a template
 * without changing the real one.
 */
#include "platform/ui/DialogTemplateWx.h"

#include "platform/ScreenMetrics.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clntdata.h>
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

// Compares without regard to case, so a template naming "Button" still matches L"BUTTON".
bool SameClass(const std::wstring& name, const wchar_t* other) { return wxString(name).IsSameAs(other, false); }

// Works on a control that already exists, because its best size depends on its own label and font;
// it hands the same pointer back so that it can wrap the creation.
wxWindow* AtLeastItsHeight(wxWindow* control, const wxRect& rect)
{
    const wxRect least = AtLeastBestSize(*control, rect);
    if (least != rect) control->SetSize(least);
    return control;
}

wxWindow* MakeButton(wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect)
{
    const wxString text(item.m_text);
    // The button kinds are numbers within the masked bits, not separate flags, so they are
    // compared as a whole after masking.
    switch (item.m_style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
        return AtLeastItsHeight(new wxCheckBox(&parent, WxIdOf(item), text, rect.GetPosition(), rect.GetSize()), rect);
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return AtLeastItsHeight(new wxRadioButton(&parent, WxIdOf(item), text, rect.GetPosition(), rect.GetSize()),
                                rect);
    case BS_GROUPBOX: return new wxStaticBox(&parent, WxIdOf(item), text, rect.GetPosition(), rect.GetSize());
    // Push buttons end here, default or not, and so does any kind without a case above;
    // ApplyDefaultPushButton sorts out the default one.
    default: {
        auto* button = new wxButton(&parent, WxIdOf(item), text, rect.GetPosition(), rect.GetSize());
        ApplyDefaultPushButton(*button, item);
        return button;
    }
    }
}

wxWindow* MakeStatic(wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect)
{
    // Without this style a later label change would resize the control and lose the template's
    // rectangle, and with it the room that centring or right alignment needs.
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
    // wx draws a border on a text control by default, so a template without WS_BORDER has to
    // switch it off.
    if (!(item.m_style & WS_BORDER)) style |= wxBORDER_NONE;
    return new wxTextCtrl(&parent, WxIdOf(item), wxString(item.m_text), rect.GetPosition(), rect.GetSize(), style);
}

} // namespace

// The pointer leads into the map itself, whose entries do not move when others are bound; it is
// good only as long as the bindings live.
const ControlMaker* CControlBindings::Find(uint16_t id) const
{
    const auto found = m_makers.find(id);
    return found == m_makers.end() ? nullptr : &found->second;
}

// Starts from the window's font and overrides only what the template states, so a point size of 0
// or an empty face name keeps the window's own.
wxFont MakeTemplateFont(const CDialogTemplate& dialog, const wxWindow& window)
{
    wxFont font = window.GetFont();
    if (!font.IsOk()) font = *wxNORMAL_FONT;
    if (dialog.m_pointSize > 0) font.SetPointSize(dialog.m_pointSize);
    if (!dialog.m_faceName.empty()) font.SetFaceName(wxString(dialog.m_faceName));
    return font;
}

namespace {

// The fit's factors, kept as the client object of the window fitted.
class CTemplateScale : public wxClientData {
public:
    CTemplateScale(double x, double y) : m_x(x), m_y(y) { }
    double m_x;
    double m_y;
};

// Measures on a hidden, empty child given the fit's font and factors, so the parent keeps its own.
// The child lives only for this call, and the const_cast is needed because a wx child registers
// with its parent.
wxSize PixelSize(const CRect& units, const wxWindow& parent, const CTemplateFit& fit)
{
    wxWindow probe(const_cast<wxWindow*>(&parent), wxID_ANY, wxDefaultPosition, wxSize(0, 0));
    probe.Hide();
    ApplyTemplateFit(probe, fit);
    return DialogUnitsToPixels(probe, units).GetSize();
}

wxSize TemplatePixelSize(const CDialogTemplate& dialog, const wxWindow& parent, const wxFont& font)
{
    return PixelSize(dialog.m_rect, parent, CTemplateFit{font});
}

// What the template's controls cover, from its top left corner (a template
// can be larger than what it holds, or a control reach past its edge).
CRect ItemsExtent(const CDialogTemplate& dialog)
{
    CRect extent;
    for (const CDialogItemTemplate& item : dialog.m_items) {
        extent.right = std::max(extent.right, item.m_rect.right);
        extent.bottom = std::max(extent.bottom, item.m_rect.bottom);
    }
    return extent;
}

// A limit of 0 or less leaves that axis free, which is how wxDefaultSize (-1, -1) comes to mean no
// limit.
wxSize AtMost(const wxSize& size, const wxSize& limit)
{
    return wxSize(limit.x > 0 ? std::min(size.x, limit.x) : size.x, limit.y > 0 ? std::min(size.y, limit.y) : size.y);
}

// The factor that brings `size` within `limit` (1 without a limit); a
// pixel short of it, so rounding never reaches past it.
double ShrinkFactor(int size, int limit)
{
    // With size 500 and limit 400 the factor is 399 / 500 = 0.798. The lower bound of 1 keeps the
    // factor above zero when the limit is 1.
    if (limit <= 0 || size <= limit) return 1.0;
    return static_cast<double>(std::max(1, limit - 1)) / size;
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
        // One font serves both axes, so the axis with the larger overshoot decides the factor.
        if (limit.x > 0 && size.x > limit.x) factor = std::min(factor, static_cast<double>(limit.x) / size.x);
        if (limit.y > 0 && size.y > limit.y) factor = std::min(factor, static_cast<double>(limit.y) / size.y);
        const double points = font.GetFractionalPointSize();
        // The size test also protects a template whose font is already below 5 points: the next
        // line would otherwise enlarge it.
        if (factor >= 1.0 || points <= kSmallestPoints) break;
        // Each step takes off at least a quarter point, so a tiny overshoot still makes progress.
        // At 9 points, 600 pixels against 500 gives 7.5 points, while 501 against 500 gives 8.75
        // and not 8.98.
        font.SetFractionalPointSize(std::max(kSmallestPoints, std::min(points * factor, points - 0.25)));
    }
    return font;
}

// The font is settled first and the controls are then measured with it at factors of 1, so the
// factors cover only the overshoot that the font could not remove. The two axes shrink
// independently.
CTemplateFit FitTemplate(const CDialogTemplate& dialog, const wxWindow& window, const wxSize& limit, bool keepFont)
{
    CTemplateFit fit{keepFont ? window.GetFont() : FitTemplateFont(dialog, window, limit)};
    // Only the controls have to fit: the window itself is cut to the limit.
    const wxSize size = PixelSize(ItemsExtent(dialog), window, CTemplateFit{fit.m_font});
    fit.m_scaleX = ShrinkFactor(size.x, limit.x);
    fit.m_scaleY = ShrinkFactor(size.y, limit.y);
    return fit;
}

// The window owns its client object and deletes the previous one here, so a repeated fit replaces
// the old factors, and null takes them back to 1. Storing another client object on a fitted window
// would lose its factors.
void ApplyTemplateFit(wxWindow& window, const CTemplateFit& fit)
{
    window.SetFont(fit.m_font);
    window.SetClientObject(fit.m_scaleX < 1.0 || fit.m_scaleY < 1.0 ? new CTemplateScale(fit.m_scaleX, fit.m_scaleY)
                                                                    : nullptr);
}

// Measures the template's whole rectangle, not just its controls, and leaves the window unfitted.
// Rows that SpreadGrownRows later pushes down are not counted.
wxSize FittedTemplateSize(const CDialogTemplate& dialog, const wxWindow& window, const wxSize& limit)
{
    return AtMost(PixelSize(dialog.m_rect, window, FitTemplate(dialog, window, limit)), limit);
}

wxSize DialogClientLimit(const wxWindow& dialog, const wxSize& reserve)
{
    const CRect area = GetWorkArea();
    const wxWindow* top = wxGetTopLevelParent(const_cast<wxWindow*>(&dialog));
    const wxSize frame = top != nullptr ? top->GetSize() - top->GetClientSize() : wxSize(0, 0);
    // Each axis stays at 1 or more, since 0 or a negative number would be read as "no limit" by
    // AtMost and ShrinkFactor.
    return wxSize(std::max(1, area.Width() - std::max(0, frame.x) - reserve.x),
                  std::max(1, area.Height() - std::max(0, frame.y) - reserve.y));
}

wxRect DialogUnitsToPixels(const wxWindow& window, const CRect& units)
{
    // The window's own font, where wx would take its top-level window's: a
    // property page has the template's font, its sheet another.
    const wxSize letters = window.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Averages the 52 letters with rounding: a width of 364 gives 364 / 26 = 14, then (14 + 1) / 2
    // = 7.
    const int unitX = (letters.x / 26 + 1) / 2;
    const int unitY = letters.y;
    const auto* scale = dynamic_cast<const CTemplateScale*>(window.GetClientObject());
    const double scaleX = scale != nullptr ? scale->m_x : 1.0;
    const double scaleY = scale != nullptr ? scale->m_y : 1.0;
    const auto x = [unitX, scaleX](int v) { return static_cast<int>(std::lround(v * unitX * scaleX / 4)); };
    const auto y = [unitY, scaleY](int v) { return static_cast<int>(std::lround(v * unitY * scaleY / 8)); };
    const wxPoint topLeft(x(units.left), y(units.top));
    // The size is the distance between converted edges, not a converted size, so controls that
    // share an edge in the template share it in pixels. With unitX 7 and no scaling, 1 to 3
    // becomes 2 to 5, a width of 3, where converting the width 2 alone would give 4.
    return wxRect(topLeft, wxSize(x(units.right) - topLeft.x, y(units.bottom) - topLeft.y));
}

// A width or height of 0 or less is left alone. Extra width goes to the right only, extra height
// is split: a height of 10 with a best height of 16 moves the top up by 3.
wxRect AtLeastBestSize(const wxWindow& control, const wxRect& rect)
{
    const wxSize least = control.GetBestSize();
    wxRect grown = rect;
    if (rect.width > 0 && rect.width < least.x) grown.width = least.x;
    if (rect.height > 0 && rect.height < least.y) {
        grown.y -= (least.y - rect.height) / 2;
        grown.height = least.y;
    }
    return grown;
}

wxWindow* MakePlainControl(wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect)
{
    if (SameClass(item.m_class, L"BUTTON")) return MakeButton(parent, item, rect);
    if (SameClass(item.m_class, L"STATIC")) return MakeStatic(parent, item, rect);
    if (SameClass(item.m_class, L"EDIT")) return MakeEdit(parent, item, rect);
    if (SameClass(item.m_class, L"COMBOBOX")) {
        // The combo box kind sits in the two lowest style bits; CBS_DROPDOWNLIST allows choosing
        // but no typing, hence read-only.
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

void ApplyDefaultPushButton(wxButton& button, const CDialogItemTemplate& item)
{
    if ((item.m_style & BS_TYPEMASK) != BS_DEFPUSHBUTTON) return;
    auto* dialog = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(&button));
    // The first default button wins, so the result depends on creating the buttons in template
    // order.
    if (dialog != nullptr && dialog->GetDefaultItem() != nullptr) return;
    button.SetDefault();
}

int SpreadGrownRows(const std::vector<CPlacedControl>& controls)
{
    std::vector<size_t> order(controls.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Going from top to bottom means that the shift of each control above is final before a lower
    // one uses it; equal tops keep their template order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return controls[a].m_designed.y < controls[b].m_designed.y; });
    std::vector<wxRect> made(controls.size());
    // The real rectangles are taken before anything moves, so the sums below add each shift
    // exactly once.
    for (size_t i = 0; i < controls.size(); ++i)
        made[i] = controls[i].m_window->GetRect();
    std::vector<int> shift(controls.size(), 0);
    int lowestBefore = 0, lowestAfter = 0;
    for (size_t at = 0; at < order.size(); ++at) {
        const size_t i = order[at];
        const wxRect& designed = controls[i].m_designed;
        for (size_t before = 0; before < at; ++before) {
            const size_t j = order[before];
            const wxRect& above = controls[j].m_designed;
            const bool entirelyAbove = above.GetBottom() < designed.y;
            const bool sameColumn = above.x <= designed.GetRight() && designed.x <= above.GetRight();
            if (!entirelyAbove || !sameColumn) continue;
            // First take over the shift of the control above, which keeps the designed gap, then
            // make sure its real bottom is cleared. If that one ends at pixel 22 unshifted and
            // this one starts at 22, the shift is 22 + 1 + 0 - 22 = 1.
            shift[i] = std::max(shift[i], shift[j]);
            shift[i] = std::max(shift[i], made[j].GetBottom() + 1 + shift[j] - made[i].y);
        }
        if (shift[i] > 0) controls[i].m_window->Move(made[i].x, made[i].y + shift[i]);
        lowestBefore = std::max(lowestBefore, made[i].GetBottom() + 1);
        lowestAfter = std::max(lowestAfter, made[i].GetBottom() + 1 + shift[i]);
    }
    // This compares the lowest ends, not the shifts: a control that moves but stays above the
    // lowest one adds nothing.
    return lowestAfter - lowestBefore;
}

std::vector<wxWindow*> CreateDialogControls(wxWindow& parent, const CDialogTemplate& dialog,
                                            const CControlBindings& bindings, const wxSize& limit)
{
    // Has to come before any conversion below, which reads the font and factors from the parent.
    ApplyTemplateFit(parent, FitTemplate(dialog, parent, limit));
    parent.SetClientSize(AtMost(DialogUnitsToPixels(parent, dialog.m_rect).GetSize(), limit));
    std::vector<wxWindow*> controls;
    std::vector<CPlacedControl> placed;
    for (const CDialogItemTemplate& item : dialog.m_items) {
        wxRect rect = DialogUnitsToPixels(parent, item.m_rect);
        // A combo box's template height includes its dropped-down list; the
        // control itself takes its own height.
        if (SameClass(item.m_class, L"COMBOBOX")) rect.height = wxDefaultCoord;
        const ControlMaker* maker = bindings.Find(item.m_id);
        wxWindow* control = maker ? (*maker)(parent, item, rect) : MakePlainControl(parent, item, rect);
        // A maker may decline, so the returned list can be shorter than the template's items and
        // its indexes need not match theirs.
        if (!control) continue;
        if (!(item.m_style & WS_VISIBLE)) control->Hide();
        if (item.m_style & WS_DISABLED) control->Disable();
        controls.push_back(control);
        // Only direct children take part in the spreading, as the position of a control placed
        // inside another window is relative to that window.
        if (control->GetParent() == &parent) {
            // The default height is -1, which would put the designed bottom above the top and
            // upset the row comparison.
            if (rect.height == wxDefaultCoord) rect.height = control->GetSize().y;
            placed.push_back({control, rect});
        }
    }
    if (const int grown = SpreadGrownRows(placed); grown > 0) {
        const wxSize client = parent.GetClientSize();
        parent.SetClientSize(client.x, client.y + grown);
    }
    return controls;
}

} // namespace talvorn

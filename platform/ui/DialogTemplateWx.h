#pragma once
// Controls made from a dialog template. Bindings stand in for subclassing:
// a dialog names per control id the maker of its control class, which runs
// that class's set-up when it creates the control; the other controls become
// the plain wx control of their template class. Dialog units are converted by
// the dialog's font (a quarter of the average character width, an eighth of
// the character height).

#include "platform/DialogTemplate.h"

#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

class wxButton;

#include <functional>
#include <map>
#include <vector>

namespace talvorn {

// Makes the control of one template item at the rectangle (pixels, in the
// parent's client coordinates; a combo box's height is wxDefaultCoord, its
// own); null to leave the control out.
using ControlMaker = std::function<wxWindow*(wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect)>;

class CControlBindings {
public:
    void Bind(uint16_t id, ControlMaker maker) { m_makers[id] = std::move(maker); }
    const ControlMaker* Find(uint16_t id) const;

private:
    std::map<uint16_t, ControlMaker> m_makers;
};

// The template's font (its point size and face; the window's face when the
// template names none).
wxFont MakeTemplateFont(const CDialogTemplate& dialog, const wxWindow& window);
// The template's font, made smaller (down to 5 points) when the template
// would be wider or taller than `limit` with it, so a dialog designed for a
// small screen still fits a screen of fewer or larger dots. A default limit
// keeps the template's font.
wxFont FitTemplateFont(const CDialogTemplate& dialog, const wxWindow& window, const wxSize& limit);
// A template fitted to a limit: its font (FitTemplateFont) and, where even
// the smallest font leaves its controls reaching past the limit, the factors
// that shrink its dialog units on each axis (1 where they fit). `keepFont` fits with the
// window's own font, by the factors alone.
struct CTemplateFit {
    wxFont m_font;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
};
CTemplateFit FitTemplate(const CDialogTemplate& dialog, const wxWindow& window, const wxSize& limit,
                         bool keepFont = false);
// Gives the window the fit's font and keeps the fit's factors with it:
// DialogUnitsToPixels applies them to that window's units.
void ApplyTemplateFit(wxWindow& window, const CTemplateFit& fit);
// The template's size in pixels once fitted to `limit` in `window`, at most
// the limit.
wxSize FittedTemplateSize(const CDialogTemplate& dialog, const wxWindow& window, const wxSize& limit);
// The largest client area a dialog may have on the screen's work area: less
// the window's own frame (where the window manager reports one) and
// `reserve`, the rows the dialog adds around its template.
wxSize DialogClientLimit(const wxWindow& dialog, const wxSize& reserve);
// Dialog units to pixels with the window's font (a quarter of its average
// letter's width, an eighth of its height) and the factors of the template
// fit applied to it.
wxRect DialogUnitsToPixels(const wxWindow& window, const CRect& units);
// A check or radio box lower than the toolkit draws its box grows to that
// height around its middle, one narrower than its box and label to that
// width (the toolkit complains about less).
wxRect AtLeastBestSize(const wxWindow& control, const wxRect& rect);
// A control and the rectangle its template gave it (a combo box's with the
// control's own height).
struct CPlacedControl {
    wxWindow* m_window = nullptr;
    wxRect m_designed;
};
// Controls the toolkit draws taller than their template's rectangle (a check
// box, an edit in a small font) would cover the row below: a control moves
// down by what the controls above it grew, those entirely above it in the
// template and beside it, so that no two rows overlap and each keeps the gap
// the template gave it. Controls that overlap in the template (a group box and
// its rows, alternatives shown one at a time) keep their places to each
// other. Returns how much lower the lowest control now ends.
int SpreadGrownRows(const std::vector<CPlacedControl>& controls);
// The plain wx control of the item's class ("BUTTON", "EDIT", "STATIC",
// "COMBOBOX", "LISTBOX", "msctls_updown32", "msctls_trackbar32",
// "msctls_progress32"); an unknown class gives a plain window.
wxWindow* MakePlainControl(wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect);
// Makes the button the dialog's default (what Enter presses) when the item
// is a default push button and no earlier button of the template took that
// role: a template marking OK and Cancel both keeps Enter on OK.
void ApplyDefaultPushButton(wxButton& button, const CDialogItemTemplate& item);

// Fits the template to `limit` in the parent (ApplyTemplateFit), sizes its
// client area to the template's (at most the limit) and creates the controls
// in template order (which is also the tab order), spreading rows the toolkit
// draws taller (SpreadGrownRows; the client area grows by what they add). A
// control without WS_VISIBLE is hidden, one with WS_DISABLED disabled.
// Returns the controls made, in template order.
std::vector<wxWindow*> CreateDialogControls(wxWindow& parent, const CDialogTemplate& dialog,
                                            const CControlBindings& bindings, const wxSize& limit = wxDefaultSize);

} // namespace talvorn

#pragma once
// The base of every window that draws itself: it paints double-buffered
// through Render, which tests can also call on a memory DC of any size. With
// scroll bars it keeps the toolkit's classic ones, which stand still while
// the pointer moves (see KeepScrollBarsStill).

#include <wx/window.h>

namespace talvorn {

class CDrawnWindow : public wxWindow {
public:
    // `style` keeps each window's own choices (wxFULL_REPAINT_ON_RESIZE,
    // wxWANTS_CHARS, borders ...).
    CDrawnWindow(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxPanelNameStr);

    // Draws the whole window of the given size; the paint handler calls it on
    // a buffered DC clipped to what needs painting. By default the window's
    // background colour.
    virtual void Render(wxDC& dc, const wxSize& size);

private:
    void OnPaint(wxPaintEvent& event);
};

} // namespace talvorn

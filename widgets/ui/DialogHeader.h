#pragma once
// The title strip across the top of dialogs and pages (template control
// 8000): the title in bold in the highlight colour on the window colour, a
// rule along its bottom and a help icon at its right end. A click in the
// help icon's rectangle (whether an icon was found or not) sends a help
// event to the strip's parent. Nothing of it works by keys (F1 opens the same
// help), so it is no stop of Tab.

#include "platform/Geometry.h"

#include <wx/bitmap.h>
#include <wx/font.h>
#include "widgets/ui/DrawnWindow.h"

namespace talvorn {

inline constexpr int kDialogHeaderId = 8000;

class CDialogHeader : public CDrawnWindow {
public:
    // A strip without help icon takes showHelp false (the file dialog's).
    CDialogHeader(wxWindow* parent, wxWindowID id = kDialogHeaderId, const wxString& title = wxString(),
                  const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  bool showHelp = true);

    void SetLabel(const wxString& title) override
    {
        wxWindow::SetLabel(title);
        Refresh();
    }
    bool AcceptsFocus() const override { return false; }
    bool ShowsHelp() const { return m_showHelp; }
    bool HasHelpIcon() const { return m_helpIcon.IsOk(); }
    // In client coordinates.
    CRect GetHelpIconRect() const;
    // Where the title is drawn (clipped to), in client coordinates.
    wxRect GetTitleRect() const;
    const wxFont& GetTitleFont() const { return m_titleFont; }
    wxColour GetTextColour() const { return m_textColour; }

    // Draws the whole strip.
    void Render(wxDC& dc, const wxSize& size) override;

private:
    void TakeSystemColours();
    void OnLeftDown(wxMouseEvent& event);
    void OnSysColourChanged(wxSysColourChangedEvent& event);

    wxFont m_titleFont;
    wxColour m_textColour;
    wxColour m_background;
    wxBitmap m_helpIcon;
    bool m_showHelp;
};

} // namespace talvorn

#pragma once
// A one-pane status bar (pane id 147) in a font one point smaller than its
// own, whose text a subclass gives through UpdatePane; the default disables
// the pane, which then shows no text. The pane is updated whenever the
// program falls idle; a message (what a command did) holds the pane for a
// few seconds first.

#include "platform/CmdTarget.h"

#include <wx/statusbr.h>
#include <wx/timer.h>

namespace talvorn {

inline constexpr unsigned kStatusPaneId = 147;
inline constexpr unsigned kStatusBarId = 0xE801;

class CSimpleStatusBar : public wxStatusBar {
public:
    CSimpleStatusBar(wxWindow* parent, wxWindowID id = wxID_ANY);

    virtual void UpdatePane(CCmdUI& ui);
    // Runs UpdatePane now.
    void RefreshPane();
    // Shows the text in place of the pane's own for `milliseconds`.
    void ShowMessage(const std::wstring& text, int milliseconds);

private:
    std::wstring m_message;
    wxTimer m_messageTimer;
};

} // namespace talvorn

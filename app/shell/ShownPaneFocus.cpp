/*
 * Picks the pane that gets the keyboard and builds the mark that shows where it is.
 */
#include "app/shell/ShownPaneFocus.h"

#include "app/shell/FrameServices.h"

#include <wx/window.h>

namespace talvorn {

void FocusFirstShownPane(const IFrameServices& frame)
{
    // The order is the preference: with Board hidden and Notation shown, Notation gets the focus.
    // If none of these panes is shown, the focus stays where it was.
    for (const Pane pane : {Pane::Board, Pane::Notation, Pane::Engine, Pane::Book, Pane::Media, Pane::Panel}) {
        wxWindow* window = frame.GetPane(pane);
        if (window != nullptr && window->IsShown()) {
            window->SetFocus();
            return;
        }
    }
}

std::unique_ptr<CFocusFrameMark> MarkFocusedPane(IFrameServices& frame)
{
    std::vector<wxWindow*> panes;
    for (int pane = 0; pane < kPaneCount; ++pane)
        if (static_cast<Pane>(pane) != Pane::StatusBar) panes.push_back(frame.GetPane(static_cast<Pane>(pane)));
    return std::make_unique<CFocusFrameMark>(frame.Window(), std::move(panes));
}

} // namespace talvorn

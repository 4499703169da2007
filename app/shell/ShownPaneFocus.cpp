#include "app/shell/ShownPaneFocus.h"

#include "app/shell/FrameServices.h"

#include <wx/window.h>

namespace talvorn {

void FocusFirstShownPane(const IFrameServices& frame)
{
    for (const Pane pane : {Pane::Board, Pane::Notation, Pane::Engine, Pane::Book, Pane::Media, Pane::Panel}) {
        wxWindow* window = frame.GetPane(pane);
        if (window != nullptr && window->IsShown()) {
            window->SetFocus();
            return;
        }
    }
}

} // namespace talvorn

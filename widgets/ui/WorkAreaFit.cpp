/*
 * Brings top-level windows within the screen's work area, size first and then place. When the
 * screen changes, FitShownWindowsToWorkArea goes through the shown windows in one pass and sends
 * the display-changed events in a second, so no handler runs while other windows still wait to be
 * fitted.
 */
#include "widgets/ui/WorkAreaFit.h"

#include "platform/ScreenMetrics.h"

#include <algorithm>
#include <vector>

namespace talvorn {

void KeepInsideWorkArea(wxTopLevelWindow& window)
{
    const CRect area = GetWorkArea();
    const wxSize size = window.GetSize();
    const wxSize inside(std::min(size.x, std::max(area.Width(), 1)), std::min(size.y, std::max(area.Height(), 1)));
    if (inside == size) return;
    // A minimum larger than the area would keep the toolkit from shrinking
    // it; one that fits (the main window's) stays.
    const wxSize least = window.GetMinSize();
    if (least.x > inside.x || least.y > inside.y) window.SetMinSize(wxDefaultSize);
    window.SetSize(inside);
}

void MoveInsideWorkArea(wxTopLevelWindow& window)
{
    const CRect area = GetWorkArea();
    const wxSize inside = window.GetSize();
    const wxPoint at = window.GetPosition();
    // The upper bound is kept from falling below the lower, as std::clamp requires: a window 500
    // wide in an area from 0 to 400 gets max(0, -100) = 0 and stands at the left edge.
    const wxPoint moved(std::clamp(at.x, area.left, std::max(area.left, area.right - inside.x)),
                        std::clamp(at.y, area.top, std::max(area.top, area.bottom - inside.y)));
    if (moved != at) window.Move(moved);
}

void FitShownWindowsToWorkArea()
{
    // In the order they were made: the main window before its dialogs.
    std::vector<wxTopLevelWindow*> shown;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* topLevel = dynamic_cast<wxTopLevelWindow*>(window);
        if (topLevel == nullptr || !topLevel->IsShown() || topLevel->IsBeingDeleted() || topLevel->IsIconized())
            continue;
        // Listed before the cases below, so maximised and full-screen windows get the event too.
        shown.push_back(topLevel);
        if (topLevel->IsMaximized()) continue;
        if (topLevel->IsFullScreen()) {
            const CRect screen = GetScreenRect();
            topLevel->SetSize(screen.left, screen.top, screen.Width(), screen.Height());
            continue;
        }
        // Shrunk first, because the move works from the window's size.
        KeepInsideWorkArea(*topLevel);
        MoveInsideWorkArea(*topLevel);
    }
    for (wxTopLevelWindow* window : shown) {
        wxDisplayChangedEvent changed;
        changed.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(changed);
    }
}

} // namespace talvorn

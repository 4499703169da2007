#pragma once
// Moving controls onto the dialog grid and towards their parent's edges.

#include "platform/Geometry.h"

#include <wx/window.h>

#include <functional>

namespace talvorn {

// Snaps every child onto the grid of ScaleX(4) pixels; nothing with an odd step.
void SnapChildWindowsToGrid(wxWindow& dialog);
void SnapWindowToGrid(wxWindow& child, wxWindow& parent, int step);

// The stretching and centring helpers work in the control's parent's client
// coordinates; `other` is a sibling of the control.
void StretchToParentRight(wxWindow& control, int distance);
void StretchToParentRightWithMargin(wxWindow& control);
void StretchToParentBottom(wxWindow& control, int distance);
void StretchToParentRightBottom(wxWindow& control, int rightDistance, int bottomDistance);
void StretchRightToWindowLeft(wxWindow& control, const wxWindow& other, int gap);
void StretchBottomToWindowTop(wxWindow& control, const wxWindow& other);
void CenterHorizontallyInParent(wxWindow& control);
void AttachToParentEdges(wxWindow& control, bool bottomToParent, bool moveHorizontally, bool moveVertically,
                         int rightMargin);
// A control stretched down to its parent's bottom (a list) keeps at least this
// height where the parent is lower: the area holding it scrolls instead.
void KeepAtLeastHigh(wxWindow& control, int height);
// Lays the window out again each time it is shown, once the show has been
// handled (the dialog bases' layout hook).
void LayOutWhenShown(wxWindow& window, std::function<void()> layOut);
// Moves the window to a rectangle in screen coordinates.
void MoveWindowToScreenRect(wxWindow& window, const CRect& screenRect);

// Tap-and-hold is a stylus gesture; context menus come from the context-menu
// event instead, so this is always false.
bool IsTapAndHold(wxWindow& window, int x, int y);

} // namespace talvorn

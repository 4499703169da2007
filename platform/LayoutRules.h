#pragma once
// The geometry of the layout helpers, without windows: grid snapping,
// centring, edge attachment and the placement of small dialogs.

#include "platform/Geometry.h"

#include <optional>
#include <vector>

namespace talvorn {

int EdgeFromChildStart(int offset, int childStart, int childEnd, int refStart, int refEnd);
int EdgeFromChildEnd(int offset, int childStart, int childEnd, int refStart, int refEnd);
int EdgeFromParentStart(int offset, int childStart, int childEnd, int refStart, int refEnd);
int EdgeFromParentEnd(int offset, int childStart, int childEnd, int refStart, int refEnd);
// (outerStart + outerEnd) / 2 - (end - start) / 2, halvings truncating.
int CenteredStart(int start, int end, int outerStart, int outerEnd);
int CenteredEnd(int start, int end, int outerStart, int outerEnd);

// The dialog grid step: ScaleX(4) from the horizontal resolution.
int DialogGridStep(int dpiX);
// value when the remainder by step is 0, rounded down below half a step,
// else up (halves up).
int SnapToStep(int value, int step);
// The child's rectangle snapped (each edge) and clipped to
// the parent's client rectangle; nothing when the step is odd or the result
// equals the child.
std::optional<CRect> SnapRectToGrid(const CRect& child, const CRect& parentClient, int step);

// The control's rectangle after attaching it to the right (and maybe bottom)
// edge of its parent's client rectangle.
CRect AttachToParentEdges(const CRect& control, const CRect& parentClient, bool bottomToParent, bool moveHorizontally,
                          bool moveVertically, int rightMargin);

// What a small dialog is centred over, in screen coordinates.
struct CDialogPlacement {
    CRect m_dialog;                // the dialog's window rectangle (size kept)
    bool m_child = false;          // a child dialog: area is m_parentClient
    CRect m_parentClient;          // child: the parent's client rectangle
    std::optional<CRect> m_centre; // the centre window's rectangle (pop-up: only when visible)
    CRect m_screen;                // pop-up: the whole screen
    bool m_inputPanelOn = false;
    bool m_inputPanelDocked = false;
    CRect m_inputPanel;
};
// The dialog's new top-left corner.
CPoint CenterOverWindow(const CDialogPlacement& placement);
// The area a pop-up may take: the screen without the input panel (a child:
// its parent's client).
CRect PlacementArea(const CDialogPlacement& placement);
// The dialog's top-left corner beside `keepClear` (in the area): below it,
// right of it, above it or left of it, centred along that side, whichever
// covers least of it (the first of them in that order on a tie).
CPoint PlaceClearOf(const CDialogPlacement& placement, const CRect& keepClear);
// The free rectangles of the area below, right of, above and left of
// `keepClear`, each as wide or high as the area along that side, largest
// first (the earlier side on a tie); sides without room are left out.
std::vector<CRect> RoomsBeside(const CRect& area, const CRect& keepClear);
// The area after taking away a rectangle that covers it along a whole side.
CRect SubtractRect(const CRect& area, const CRect& cut);

} // namespace talvorn

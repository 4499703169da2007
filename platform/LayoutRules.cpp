/*
 * Computes positions for controls and small dialogs from plain rectangles. SnapRectToGrid rounds
 * each edge with SnapToStep and then clips to the parent. CenterOverWindow and PlaceClearOf both
 * take their area from PlacementArea, propose corners and pull them back with ClampIntoArea;
 * SubtractRect gives the area left beside an input panel. No function here keeps state between
 * calls.
 */
#include "platform/LayoutRules.h"

#include "platform/ScreenMetrics.h"

#include <algorithm>

namespace talvorn {

// The four edge functions share one parameter list so that they are interchangeable; each leaves
// the edges it does not use unnamed.
int EdgeFromChildStart(int offset, int childStart, int, int, int) { return offset + childStart; }

int EdgeFromChildEnd(int offset, int, int childEnd, int, int) { return offset + childEnd; }

int EdgeFromParentStart(int offset, int, int, int refStart, int) { return offset + refStart; }

int EdgeFromParentEnd(int offset, int, int, int, int refEnd) { return offset + refEnd; }

int CenteredStart(int start, int end, int outerStart, int outerEnd)
{
    // Each halving truncates on its own: a length of 25 within 0 to 100 starts at 50 - 12 = 38,
    // and CenteredEnd gives 62.
    return (outerStart + outerEnd) / 2 - (end - start) / 2;
}

int CenteredEnd(int start, int end, int outerStart, int outerEnd)
{
    return (end - start) / 2 + (outerStart + outerEnd) / 2;
}

int DialogGridStep(int dpiX) { return ScaleBy(4, dpiX); }

int SnapToStep(int value, int step)
{
    // Also keeps the remainder below from dividing by zero.
    if (step <= 0) return value;
    const unsigned remainder = static_cast<unsigned>(value) % static_cast<unsigned>(step);
    if (remainder == 0) return value;
    // With step 4, 9 leaves 1 and goes down to 8; 10 leaves 2, which is not below half, and goes
    // up to 12.
    if (remainder < (static_cast<unsigned>(step) >> 1)) return value - static_cast<int>(remainder);
    return value + step - static_cast<int>(remainder);
}

std::optional<CRect> SnapRectToGrid(const CRect& child, const CRect& parentClient, int step)
{
    if (step <= 0 || step % 2 != 0) return std::nullopt;
    // Each edge on its own: controls that touch stay touching, where a
    // rounded width could push a control over its neighbour.
    CRect snapped{SnapToStep(child.left, step), SnapToStep(child.top, step), SnapToStep(child.right, step),
                  SnapToStep(child.bottom, step)};
    // A child wholly outside the parent becomes the all-zero rectangle, which is what
    // IntersectRect returns without an overlap.
    snapped = IntersectRect(snapped, parentClient);
    if (snapped == child) return std::nullopt;
    return snapped;
}

CRect AttachToParentEdges(const CRect& control, const CRect& parentClient, bool bottomToParent, bool moveHorizontally,
                          bool moveVertically, int rightMargin)
{
    CRect result = control;
    result.right = parentClient.right - rightMargin;
    // The right edge moves in either case, so without this the control stretches. For 10 to 50 in
    // a parent ending at 200 with margin 10, the right edge becomes 190; the left edge becomes 150
    // or stays at 10.
    if (moveHorizontally) result.left += result.right - control.right;
    if (bottomToParent) result.bottom = parentClient.bottom;
    // Unless the bottom was attached above, the difference is 0 and the top stays.
    if (moveVertically) result.top += result.bottom - control.bottom;
    return result;
}

// The result has to remain one rectangle, so a cut that spans neither the full width nor the full
// height leaves the area as it is, and so does a full-width band strictly between top and bottom.
CRect SubtractRect(const CRect& area, const CRect& cut)
{
    CRect result = area;
    const bool coversWidth = cut.left <= area.left && cut.right >= area.right;
    const bool coversHeight = cut.top <= area.top && cut.bottom >= area.bottom;
    if (coversWidth && coversHeight) return {};
    if (coversWidth) {
        if (cut.top <= area.top && cut.bottom > area.top)
            result.top = cut.bottom;
        else if (cut.bottom >= area.bottom && cut.top < area.bottom)
            result.bottom = cut.top;
    } else if (coversHeight) {
        if (cut.left <= area.left && cut.right > area.left)
            result.left = cut.right;
        else if (cut.right >= area.right && cut.left < area.right)
            result.right = cut.left;
    }
    return result;
}

std::vector<CRect> RoomsBeside(const CRect& area, const CRect& keepClear)
{
    // The max and min keep each room within the area when keepClear lies outside it: with
    // keepClear wholly above, the room below is the entire area.
    const CRect candidates[] = {
        {area.left, std::max(keepClear.bottom, area.top), area.right, area.bottom},
        {std::max(keepClear.right, area.left), area.top, area.right, area.bottom},
        {area.left, area.top, area.right, std::min(keepClear.top, area.bottom)},
        {area.left, area.top, std::min(keepClear.left, area.right), area.bottom},
    };
    std::vector<CRect> rooms;
    for (const CRect& room : candidates)
        if (room.Width() > 0 && room.Height() > 0) rooms.push_back(room);
    // The stable sort keeps the candidates' order on a tie; the products are long long because two
    // int extents can overflow an int.
    std::stable_sort(rooms.begin(), rooms.end(), [](const CRect& a, const CRect& b) {
        return static_cast<long long>(a.Width()) * a.Height() > static_cast<long long>(b.Width()) * b.Height();
    });
    return rooms;
}

CRect PlacementArea(const CDialogPlacement& placement)
{
    if (placement.m_child) return placement.m_parentClient;
    CRect area = placement.m_screen;
    if (placement.m_inputPanelOn) {
        // A docked panel of the screen's full width ends the area at its top edge: with the
        // panel's top at 600, the area's bottom is 600. Another panel counts only if it covers a
        // whole side, so a small floating one changes nothing.
        if (placement.m_inputPanelDocked && placement.m_inputPanel.Width() == area.Width())
            area.bottom = placement.m_inputPanel.top;
        else
            area = SubtractRect(area, placement.m_inputPanel);
    }
    return area;
}

namespace {

// The top-left corner moved to keep the dialog inside the area.
CPoint ClampIntoArea(int left, int top, int width, int height, const CRect& area)
{
    // Each axis gets at most one correction, so both edges end inside only if the dialog is no
    // larger than the area.
    if (left < area.left)
        left = area.left;
    else if (left + width > area.right)
        left = area.right - width;
    if (top < area.top)
        top = area.top;
    else if (top + height > area.bottom)
        top = area.bottom - height;
    return {left, top};
}

} // namespace

CPoint CenterOverWindow(const CDialogPlacement& placement)
{
    const int width = placement.m_dialog.Width();
    const int height = placement.m_dialog.Height();
    const CRect area = PlacementArea(placement);
    // Without a centre window the dialog is centred in the area itself. A window near the edge
    // needs the clamp: a dialog 200 wide over 0 to 100 would start at 50 - 100 = -50.
    const CRect centre = placement.m_centre.value_or(area);
    return ClampIntoArea((centre.left + centre.right) / 2 - width / 2, (centre.top + centre.bottom) / 2 - height / 2,
                         width, height, area);
}

CPoint PlaceClearOf(const CDialogPlacement& placement, const CRect& keepClear)
{
    const int width = placement.m_dialog.Width();
    const int height = placement.m_dialog.Height();
    const CRect area = PlacementArea(placement);
    const int middleX = (keepClear.left + keepClear.right) / 2 - width / 2;
    const int middleY = (keepClear.top + keepClear.bottom) / 2 - height / 2;
    // Before clamping, each candidate just touches keepClear; the clamp can push it back over, so
    // the overlap is measured on the clamped corners.
    const CPoint candidates[] = {
        ClampIntoArea(middleX, keepClear.bottom, width, height, area),
        ClampIntoArea(keepClear.right, middleY, width, height, area),
        ClampIntoArea(middleX, keepClear.top - height, width, height, area),
        ClampIntoArea(keepClear.left - width, middleY, width, height, area),
    };
    CPoint best = candidates[0];
    long long bestCovered = -1;
    for (const CPoint& at : candidates) {
        const CRect covered = IntersectRect(CRect::FromSize(at.x, at.y, width, height), keepClear);
        const long long size = static_cast<long long>(covered.Width()) * covered.Height();
        // The -1 lets the first candidate in; the strict comparison then keeps the earlier one on
        // a tie.
        if (bestCovered < 0 || size < bestCovered) {
            best = at;
            bestCovered = size;
        }
    }
    return best;
}

} // namespace talvorn

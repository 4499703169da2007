#include "widgets/ui/LayoutHelpers.h"

#include <algorithm>

#include "platform/LayoutRules.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/DcDraw.h"
#include "platform/ui/DialogTemplateWx.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>

namespace talvorn {

namespace {

CRect ScreenRectOf(const wxWindow& window) { return FromWxRect(window.GetScreenRect()); }

// The edges a control is stretched or centred to. A dialog's outer edges are
// its client area's (its frame belongs to the window manager), taken from
// where the client area really is: the toolkit's idea of a top-level
// window's position can differ from it until the window manager answers.
CRect ParentRectOf(const wxWindow& control)
{
    const wxWindow& parent = *control.GetParent();
    if (!parent.IsTopLevel()) return ScreenRectOf(parent);
    return FromWxRect(wxRect(parent.ClientToScreen(wxPoint(0, 0)), parent.GetClientSize()));
}

void ApplyScreenRect(wxWindow& control, const CRect& rect)
{
    MoveWindowToScreenRect(control, rect);
    control.Refresh();
}

} // namespace

void LayOutWhenShown(wxWindow& window, std::function<void()> layOut)
{
    window.Bind(wxEVT_SHOW, [&window, layOut](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown()) window.CallAfter([layOut] { layOut(); });
    });
}

void MoveWindowToScreenRect(wxWindow& window, const CRect& screenRect)
{
    wxPoint origin(screenRect.left, screenRect.top);
    if (wxWindow* parent = window.GetParent(); parent != nullptr && !window.IsTopLevel())
        origin = parent->ScreenToClient(origin);
    // A window too small for the margins asked of it keeps no size at all
    // rather than a negative one.
    window.SetSize(origin.x, origin.y, std::max(0, screenRect.Width()), std::max(0, screenRect.Height()));
}

void SnapChildWindowsToGrid(wxWindow& dialog)
{
    const int step = DialogGridStep(ScreenDpiX());
    for (wxWindow* child : dialog.GetChildren())
        if (!child->IsTopLevel()) SnapWindowToGrid(*child, dialog, step);
}

void SnapWindowToGrid(wxWindow& child, wxWindow& parent, int step)
{
    const wxSize client = parent.GetClientSize();
    const auto snapped = SnapRectToGrid(FromWxRect(child.GetRect()), CRect{0, 0, client.x, client.y}, step);
    if (!snapped) return;
    // A check or radio box rounded below what the toolkit draws it in keeps
    // that size.
    const bool box = dynamic_cast<wxCheckBox*>(&child) != nullptr || dynamic_cast<wxRadioButton*>(&child) != nullptr;
    child.SetSize(box ? AtLeastBestSize(child, ToWxRect(*snapped)) : ToWxRect(*snapped));
}

void StretchToParentRight(wxWindow& control, int distance)
{
    CRect rect = ScreenRectOf(control);
    rect.right = ParentRectOf(control).right - distance;
    ApplyScreenRect(control, rect);
}

void StretchToParentRightWithMargin(wxWindow& control) { StretchToParentRight(control, ScaleX(8)); }

void StretchToParentBottom(wxWindow& control, int distance)
{
    CRect rect = ScreenRectOf(control);
    rect.bottom = ParentRectOf(control).bottom - distance;
    ApplyScreenRect(control, rect);
}

void StretchToParentRightBottom(wxWindow& control, int rightDistance, int bottomDistance)
{
    CRect rect = ScreenRectOf(control);
    const CRect parent = ParentRectOf(control);
    rect.right = parent.right - rightDistance;
    rect.bottom = parent.bottom - bottomDistance;
    ApplyScreenRect(control, rect);
}

void StretchRightToWindowLeft(wxWindow& control, const wxWindow& other, int gap)
{
    CRect rect = ScreenRectOf(control);
    rect.right = ScreenRectOf(other).left - gap;
    ApplyScreenRect(control, rect);
}

void StretchBottomToWindowTop(wxWindow& control, const wxWindow& other)
{
    CRect rect = ScreenRectOf(control);
    rect.bottom = ScreenRectOf(other).top;
    ApplyScreenRect(control, rect);
}

void CenterHorizontallyInParent(wxWindow& control)
{
    CRect rect = ScreenRectOf(control);
    const CRect parent = ParentRectOf(control);
    const int left = CenteredStart(rect.left, rect.right, parent.left, parent.right);
    const int right = CenteredEnd(rect.left, rect.right, parent.left, parent.right);
    rect.left = left;
    rect.right = right;
    ApplyScreenRect(control, rect);
}

void AttachToParentEdges(wxWindow& control, bool bottomToParent, bool moveHorizontally, bool moveVertically,
                         int rightMargin)
{
    const wxSize client = control.GetParent()->GetClientSize();
    const CRect rect = talvorn::AttachToParentEdges(FromWxRect(control.GetRect()), CRect{0, 0, client.x, client.y},
                                                    bottomToParent, moveHorizontally, moveVertically, rightMargin);
    control.SetSize(ToWxRect(rect));
    control.Refresh();
}

bool IsTapAndHold(wxWindow&, int, int) { return false; }

} // namespace talvorn

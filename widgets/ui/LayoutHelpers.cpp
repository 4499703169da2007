#include "widgets/ui/LayoutHelpers.h"

#include <algorithm>

#include "platform/LayoutRules.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/DcDraw.h"
#include "platform/ui/DialogTemplateWx.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

namespace talvorn {

namespace {

// The control's rectangle and the edges it is stretched or centred to, in
// its parent's client coordinates: a dialog's or a panel's client area is
// what its controls lie in (a dialog's frame belongs to the window manager).
// Screen coordinates are not used: while a window is moved (a toolbar pushes
// the controls' area down) the toolkit's idea of where it is on the screen
// can lag behind, and a control moved by a stale position lands off its row.
CRect RectOf(const wxWindow& control) { return FromWxRect(control.GetRect()); }

CRect ParentRectOf(const wxWindow& control)
{
    const wxSize client = control.GetParent()->GetClientSize();
    return CRect{0, 0, client.x, client.y};
}

void ApplyRect(wxWindow& control, const CRect& rect)
{
    // A window too small for the margins asked of it keeps no size at all
    // rather than a negative one.
    control.SetSize(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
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
    // that size, a label rounded below its text's width that width (else
    // its text breaks onto a line it has no room for).
    wxRect rect = ToWxRect(*snapped);
    if (dynamic_cast<wxCheckBox*>(&child) != nullptr || dynamic_cast<wxRadioButton*>(&child) != nullptr)
        rect = AtLeastBestSize(child, rect);
    if (const auto* label = dynamic_cast<wxStaticText*>(&child); label != nullptr && !label->GetLabel().empty())
        rect.width = std::max(rect.width, std::min(child.GetSize().x, label->GetTextExtent(label->GetLabel()).x + 2));
    child.SetSize(rect);
}

void StretchToParentRight(wxWindow& control, int distance)
{
    CRect rect = RectOf(control);
    rect.right = ParentRectOf(control).right - distance;
    ApplyRect(control, rect);
}

void StretchToParentRightWithMargin(wxWindow& control) { StretchToParentRight(control, ScaleX(8)); }

void StretchToParentBottom(wxWindow& control, int distance)
{
    CRect rect = RectOf(control);
    rect.bottom = ParentRectOf(control).bottom - distance;
    ApplyRect(control, rect);
}

void StretchToParentRightBottom(wxWindow& control, int rightDistance, int bottomDistance)
{
    CRect rect = RectOf(control);
    const CRect parent = ParentRectOf(control);
    rect.right = parent.right - rightDistance;
    rect.bottom = parent.bottom - bottomDistance;
    ApplyRect(control, rect);
}

void StretchRightToWindowLeft(wxWindow& control, const wxWindow& other, int gap)
{
    CRect rect = RectOf(control);
    rect.right = RectOf(other).left - gap;
    ApplyRect(control, rect);
}

void StretchBottomToWindowTop(wxWindow& control, const wxWindow& other)
{
    CRect rect = RectOf(control);
    rect.bottom = RectOf(other).top;
    ApplyRect(control, rect);
}

void CenterHorizontallyInParent(wxWindow& control)
{
    CRect rect = RectOf(control);
    const CRect parent = ParentRectOf(control);
    const int left = CenteredStart(rect.left, rect.right, parent.left, parent.right);
    const int right = CenteredEnd(rect.left, rect.right, parent.left, parent.right);
    rect.left = left;
    rect.right = right;
    ApplyRect(control, rect);
}

void KeepAtLeastHigh(wxWindow& control, int height)
{
    if (control.GetSize().y < height) control.SetSize(control.GetSize().x, height);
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

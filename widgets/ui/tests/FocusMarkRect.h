#pragma once
// What a test sees of a focus mark among a window's children: the rectangle
// its shown edges frame.

#include "widgets/ui/FocusFrameMark.h"

#include <wx/window.h>

namespace talvorn::testing {

// Empty when no edge shows.
inline wxRect FocusMarkRect(const wxWindow& top)
{
    wxRect around;
    for (const wxWindow* child : top.GetChildren())
        if (child->GetName() == kFocusMarkEdgeName && child->IsShown())
            around = around.IsEmpty() ? child->GetRect() : around.Union(child->GetRect());
    return around;
}

} // namespace talvorn::testing

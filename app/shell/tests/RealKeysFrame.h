#pragma once
// A frame shown for real keys (XTest): mapped by the display, with the
// pointer resting on it below the menus, since without a window manager the
// keyboard follows the pointer. Each step is waited for, with a yield that
// runs the toolkit's own events.

#include "app/shell/tests/HandledKeys.h"
#include "platform/ui/testing/GuiTest.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace talvorn::testing {

inline ::testing::AssertionResult ShowForRealKeys(wxFrame& frame, wxUIActionSimulator& keys)
{
    frame.Show();
    frame.Raise();
    if (!UntilToolkitHas([&] {
            GdkWindow* window = gtk_widget_get_window(frame.GetHandle());
            return window != nullptr && (gdk_window_get_state(window) & GDK_WINDOW_STATE_WITHDRAWN) == 0;
        }))
        return ::testing::AssertionFailure() << "the display does not map the frame";
    const wxRect area = frame.GetScreenRect();
    const wxPoint rest = area.GetPosition() + wxPoint(area.width / 2, area.height - 20);
    keys.MouseMove(rest);
    if (!UntilToolkitHas([&] { return wxGetMousePosition() == rest; }))
        return ::testing::AssertionFailure() << "the pointer does not rest on the frame";
    return ::testing::AssertionSuccess();
}

} // namespace talvorn::testing

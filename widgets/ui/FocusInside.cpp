#include "widgets/ui/FocusInside.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

namespace talvorn {

bool FocusFirstControlInside(wxWindow& window)
{
    GtkWidget* widget = window.GetHandle();
    if (widget == nullptr) return false;
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    GtkWidget* focus = GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
    if (focus != nullptr && focus != widget && gtk_widget_is_ancestor(focus, widget)) return true;
    return gtk_widget_child_focus(widget, GTK_DIR_TAB_FORWARD);
}

void MoveFocusAsTab(wxWindow& from, bool backward)
{
    wxWindow* parent = from.GetParent();
    if (parent == nullptr) return;
    // The siblings in the order Tab walks them, from the one after `from`
    // (before it, going back) round to `from` itself.
    const wxWindowList& siblings = parent->GetChildren();
    std::vector<wxWindow*> order(siblings.begin(), siblings.end());
    if (backward) std::reverse(order.begin(), order.end());
    const auto at = std::find(order.begin(), order.end(), &from);
    if (at == order.end()) return;
    std::rotate(order.begin(), at + 1, order.end());
    const GtkDirectionType direction = backward ? GTK_DIR_TAB_BACKWARD : GTK_DIR_TAB_FORWARD;
    // The siblings wx counts as Tab stops; the toolkit enters each at its
    // first stop going on, its last going back.
    for (wxWindow* window : order)
        if (window->CanAcceptFocusFromKeyboard() && window->GetHandle() != nullptr &&
            gtk_widget_child_focus(window->GetHandle(), direction))
            return;
}

} // namespace talvorn

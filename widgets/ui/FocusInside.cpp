#include "widgets/ui/FocusInside.h"

#include <gtk/gtk.h>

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

} // namespace talvorn

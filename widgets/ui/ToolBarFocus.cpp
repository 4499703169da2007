#include "widgets/ui/ToolBarFocus.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

namespace talvorn {

namespace {

constexpr const char* kWalkConnected = "talvorn-tab-walk";

GtkToolbar* ToolkitBar(const wxToolBar& bar) { return bar.GTKGetToolbar(); }

GtkWidget* ItemButton(GtkToolItem* item) { return GTK_IS_BIN(item) ? gtk_bin_get_child(GTK_BIN(item)) : nullptr; }

// The stops of the bar in order: the buttons it shows, then the arrow that
// opens the menu of those it has no room for (a widget of the bar's own).
std::vector<GtkWidget*> Stops(GtkToolbar* toolbar)
{
    std::vector<GtkWidget*> stops;
    for (int i = 0; i < gtk_toolbar_get_n_items(toolbar); ++i) {
        GtkWidget* item = GTK_WIDGET(gtk_toolbar_get_nth_item(toolbar, i));
        if (gtk_widget_get_mapped(item)) stops.push_back(item);
    }
    gtk_container_forall(
        GTK_CONTAINER(toolbar),
        +[](GtkWidget* child, gpointer list) {
            if (!GTK_IS_TOOL_ITEM(child) && GTK_IS_BUTTON(child) && gtk_widget_get_mapped(child))
                static_cast<std::vector<GtkWidget*>*>(list)->push_back(child);
        },
        &stops);
    return stops;
}

// Tab and Shift+Tab from a stop inside the bar go to the next one that takes
// the focus, and out of the bar past the last; the toolkit's own walk
// (entering at the first or the last button, the arrows) does the rest.
gboolean WalkButtons(GtkWidget* widget, GtkDirectionType direction, gpointer)
{
    if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD) return FALSE;
    GtkWidget* inside = gtk_container_get_focus_child(GTK_CONTAINER(widget));
    if (inside == nullptr) return FALSE;
    const std::vector<GtkWidget*> stops = Stops(GTK_TOOLBAR(widget));
    const auto at = std::find(stops.begin(), stops.end(), inside);
    if (at == stops.end()) return FALSE;
    const int step = direction == GTK_DIR_TAB_FORWARD ? 1 : -1;
    const int count = static_cast<int>(stops.size());
    for (int i = static_cast<int>(at - stops.begin()) + step; i >= 0 && i < count; i += step)
        if (gtk_widget_child_focus(stops[static_cast<size_t>(i)], direction)) return TRUE;
    return FALSE;
}

// Space and Return press the focused button here, before the key goes on up
// to the windows around the bar, whose own handlers (a frame's keys) would
// take it first.
gboolean PressFocusedButton(GtkWidget* widget, GdkEventKey* event, gpointer)
{
    const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    switch (event->keyval) {
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
    case GDK_KEY_Return:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_KP_Enter: break;
    default: return FALSE;
    }
    GtkWidget* inside = gtk_container_get_focus_child(GTK_CONTAINER(widget));
    GtkWidget* button = inside != nullptr && GTK_IS_TOOL_ITEM(inside) ? ItemButton(GTK_TOOL_ITEM(inside)) : inside;
    if (modifiers != 0 || button == nullptr || !GTK_IS_BUTTON(button) || !gtk_widget_has_focus(button)) return FALSE;
    gtk_widget_activate(button);
    return TRUE;
}

} // namespace

void LetToolBarButtonsTakeFocus(wxToolBar& bar)
{
    GtkToolbar* toolbar = ToolkitBar(bar);
    if (toolbar == nullptr) return;
    // The bar hands the focus on to its buttons; it takes none itself.
    gtk_widget_set_can_focus(GTK_WIDGET(toolbar), FALSE);
    if (GtkWidget* outer = bar.GetHandle()) {
        gtk_widget_set_can_focus(outer, FALSE);
        // wx stops the toolkit's walk at a window that took no focus when it
        // was made, as the bar did then.
        g_signal_handlers_disconnect_matched(outer, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
                                             g_signal_lookup("focus", GTK_TYPE_WIDGET), 0, nullptr, nullptr, &bar);
    }
    for (int i = 0; i < gtk_toolbar_get_n_items(toolbar); ++i) {
        if (GtkWidget* button = ItemButton(gtk_toolbar_get_nth_item(toolbar, i))) {
            gtk_widget_set_can_focus(button, TRUE);
            gtk_widget_set_focus_on_click(button, FALSE);
        }
    }
    if (g_object_get_data(G_OBJECT(toolbar), kWalkConnected) == nullptr) {
        g_signal_connect(toolbar, "focus", G_CALLBACK(WalkButtons), nullptr);
        g_signal_connect(toolbar, "key-press-event", G_CALLBACK(PressFocusedButton), nullptr);
        g_object_set_data(G_OBJECT(toolbar), kWalkConnected, GINT_TO_POINTER(1));
    }
}

bool FocusFirstToolButton(wxToolBar& bar)
{
    GtkToolbar* toolbar = ToolkitBar(bar);
    if (toolbar == nullptr) return false;
    // A button that has the focus keeps it.
    if (FocusedToolId(bar) != wxID_NONE) return true;
    return gtk_widget_child_focus(GTK_WIDGET(toolbar), GTK_DIR_TAB_FORWARD);
}

int FocusedToolId(const wxToolBar& bar)
{
    GtkToolbar* toolbar = ToolkitBar(bar);
    if (toolbar == nullptr) return wxID_NONE;
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(toolbar));
    GtkWidget* focus = GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
    if (focus == nullptr) return wxID_NONE;
    // The bar's items are the tools in their order.
    for (int i = 0; i < gtk_toolbar_get_n_items(toolbar) && i < static_cast<int>(bar.GetToolsCount()); ++i) {
        GtkWidget* item = GTK_WIDGET(gtk_toolbar_get_nth_item(toolbar, i));
        if (focus == item || gtk_widget_is_ancestor(focus, item)) return bar.GetToolByPos(i)->GetId();
    }
    return wxID_NONE;
}

} // namespace talvorn

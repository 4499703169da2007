#include "widgets/ui/MenuRestingPointer.h"

#include <wx/menu.h>

#include <gtk/gtk.h>

namespace talvorn {

namespace {

constexpr const char* kRestingPointerKey = "talvorn-resting-pointer";

// Where the pointer rested when the menu popped up, and the item of the
// menu it came onto while it rested there (compared, never followed: the
// item may have gone since).
struct CRestingPointer {
    bool m_resting = false;
    double m_x = 0;
    double m_y = 0;
    const void* m_heldItem = nullptr;
};

CRestingPointer& StateOf(GtkWidget* menu)
{
    return *static_cast<CRestingPointer*>(g_object_get_data(G_OBJECT(menu), kRestingPointerKey));
}

void OnMenuMapped(GtkWidget* menu, gpointer)
{
    CRestingPointer& state = StateOf(menu);
    state.m_heldItem = nullptr;
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(menu));
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    state.m_resting = pointer != nullptr;
    if (pointer != nullptr) gdk_device_get_position_double(pointer, nullptr, &state.m_x, &state.m_y);
}

// The menu's item that is `held`, or null.
GtkWidget* ItemOfMenu(GtkWidget* menu, const void* held)
{
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* child = children; child != nullptr && held != nullptr; child = child->next)
        if (child->data == held) found = GTK_WIDGET(child->data);
    g_list_free(children);
    return found;
}

// The pointer is used again: the item it came onto while it rested is
// selected, as the toolkit would have done when it came onto it.
void EndRest(GtkWidget* menu, CRestingPointer& state)
{
    state.m_resting = false;
    GtkWidget* item = ItemOfMenu(menu, state.m_heldItem);
    state.m_heldItem = nullptr;
    if (item != nullptr && GTK_IS_MENU_ITEM(item) && gtk_widget_is_sensitive(item))
        gtk_menu_shell_select_item(GTK_MENU_SHELL(menu), item);
}

bool IsRestingPlace(const CRestingPointer& state, double x, double y) { return x == state.m_x && y == state.m_y; }

gboolean OnMenuEnter(GtkWidget* menu, GdkEventCrossing* event, gpointer)
{
    CRestingPointer& state = StateOf(menu);
    if (!state.m_resting) return FALSE;
    // Come from elsewhere: the pointer moved, and the toolkit selects the
    // item it came onto.
    if (!IsRestingPlace(state, event->x_root, event->y_root)) {
        state.m_resting = false;
        state.m_heldItem = nullptr;
        return FALSE;
    }
    GtkWidget* entered = gtk_get_event_widget(reinterpret_cast<GdkEvent*>(event));
    if (entered != nullptr && GTK_IS_MENU_ITEM(entered)) state.m_heldItem = entered;
    return TRUE;
}

gboolean OnMenuMotion(GtkWidget* menu, GdkEventMotion* event, gpointer)
{
    CRestingPointer& state = StateOf(menu);
    if (!state.m_resting) return FALSE;
    // Still where it rested: no move of the user's.
    if (IsRestingPlace(state, event->x_root, event->y_root)) return TRUE;
    EndRest(menu, state);
    return FALSE;
}

gboolean OnMenuButton(GtkWidget* menu, GdkEventButton*, gpointer)
{
    CRestingPointer& state = StateOf(menu);
    if (state.m_resting) EndRest(menu, state);
    return FALSE;
}

void DeleteState(gpointer state) { delete static_cast<CRestingPointer*>(state); }

} // namespace

void IgnoreRestingPointer(wxMenu& menu)
{
    GtkWidget* widget = menu.m_menu;
    if (widget == nullptr || !GTK_IS_MENU(widget) || g_object_get_data(G_OBJECT(widget), kRestingPointerKey) != nullptr)
        return;
    g_object_set_data_full(G_OBJECT(widget), kRestingPointerKey, new CRestingPointer, DeleteState);
    g_signal_connect(widget, "map", G_CALLBACK(OnMenuMapped), nullptr);
    g_signal_connect(widget, "enter-notify-event", G_CALLBACK(OnMenuEnter), nullptr);
    g_signal_connect(widget, "motion-notify-event", G_CALLBACK(OnMenuMotion), nullptr);
    g_signal_connect(widget, "button-press-event", G_CALLBACK(OnMenuButton), nullptr);
    g_signal_connect(widget, "button-release-event", G_CALLBACK(OnMenuButton), nullptr);
    // Called while the menu pops up: the rest counts from now.
    if (gtk_widget_get_visible(widget)) OnMenuMapped(widget, nullptr);
}

} // namespace talvorn

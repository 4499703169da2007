/*
 * Hooks a key handler onto the menu's toolkit widget, marking the widget so that a second call
 * connects nothing more. The handler takes Right only without modifiers and while nothing is
 * selected, and leaves the other keys to the toolkit.
 */
#include "widgets/ui/SubmenuRightKey.h"

#include <wx/menu.h>

#include <gtk/gtk.h>
#include <gdk/gdkkeysyms.h>

namespace talvorn {

namespace {

constexpr const char* kAnswersRightKey = "talvorn-answers-right";

gboolean OnMenuKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer)
{
    const bool right = event->keyval == GDK_KEY_Right || event->keyval == GDK_KEY_KP_Right;
    const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    GtkMenuShell* shell = GTK_MENU_SHELL(widget);
    if (!right || modifiers != 0 || gtk_menu_shell_get_selected_item(shell) != nullptr) return FALSE;
    gtk_menu_shell_select_first(shell, TRUE);
    // Still FALSE when the menu has no item to select, and the key then goes on as before.
    return gtk_menu_shell_get_selected_item(shell) != nullptr;
}

} // namespace

void LetRightEnterOpenSubmenu(wxMenu& menu)
{
    GtkWidget* widget = menu.m_menu;
    if (widget == nullptr || !GTK_IS_MENU_SHELL(widget) || g_object_get_data(G_OBJECT(widget), kAnswersRightKey))
        return;
    g_object_set_data(G_OBJECT(widget), kAnswersRightKey, GINT_TO_POINTER(1));
    g_signal_connect(widget, "key-press-event", G_CALLBACK(OnMenuKeyPress), nullptr);
}

} // namespace talvorn

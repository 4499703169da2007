#include "widgets/ui/DefaultButtonFocus.h"

#include <wx/window.h>

#include <gtk/gtk.h>

namespace talvorn {

namespace {

// Run once the window is mapped, after the toolkit's own map handler, which
// decides where the focus starts and hides the focus mark until a key comes,
// and before the window's first paint.
void FocusDefaultButton(GtkWindow* window)
{
    if (GtkWidget* byDefault = gtk_window_get_default_widget(window);
        byDefault != nullptr && gtk_widget_get_visible(byDefault) && gtk_widget_get_sensitive(byDefault))
        gtk_widget_grab_focus(byDefault);
    GtkPolicyType policy = GTK_POLICY_AUTOMATIC;
    g_object_get(gtk_widget_get_settings(GTK_WIDGET(window)), "gtk-visible-focus", &policy, nullptr);
    if (policy != GTK_POLICY_NEVER) gtk_window_set_focus_visible(window, TRUE);
}

void OnMapped(GtkWidget* widget, gpointer)
{
    if (GTK_IS_WINDOW(widget)) FocusDefaultButton(GTK_WINDOW(widget));
}

// Every widget mapped passes here while a CToolkitBoxFocus lives; a hook runs
// after the signal's own handler, as OnMapped does.
gboolean OnAnyMapped(GSignalInvocationHint*, guint count, const GValue* values, gpointer)
{
    if (count > 0)
        if (GObject* mapped = static_cast<GObject*>(g_value_get_object(&values[0])); GTK_IS_MESSAGE_DIALOG(mapped))
            FocusDefaultButton(GTK_WINDOW(mapped));
    return TRUE; // stay hooked
}

} // namespace

void MarkDefaultButtonWhenShown(wxWindow& dialog)
{
    if (auto* widget = static_cast<GtkWidget*>(dialog.GetHandle()); widget != nullptr)
        g_signal_connect_after(widget, "map", G_CALLBACK(OnMapped), nullptr);
}

CToolkitBoxFocus::CToolkitBoxFocus()
    : m_signal(g_signal_lookup("map", GTK_TYPE_WIDGET)),
      m_hook(g_signal_add_emission_hook(m_signal, 0, OnAnyMapped, nullptr, nullptr))
{ }

CToolkitBoxFocus::~CToolkitBoxFocus() { g_signal_remove_emission_hook(m_signal, m_hook); }

} // namespace talvorn

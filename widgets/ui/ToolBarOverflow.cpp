/*
 * Answers the toolkit's request for a tool's overflow entry with one built from the tool's present
 * name, check and sensitivity. NameOverflowEntries stores the namer on the toolbar widget and
 * connects MakeEntry to the tool buttons. MakeEntry finds the tool by its item's position, asks
 * the namer and the command update, and hands the entry over. Choosing the entry runs PressTool,
 * which clicks the real button.
 */
#include "widgets/ui/ToolBarOverflow.h"

#include <gtk/gtk.h>

#include <optional>

namespace talvorn {

namespace {

constexpr const char* kProxyConnected = "talvorn-overflow-entry";
constexpr const char* kProxyId = "talvorn-tool";
constexpr const char* kNamer = "talvorn-overflow-namer";

// The checked state the tool's command update sets; none for a tool whose
// update sets no check (a plain command).
std::optional<bool> UpdatedCheck(wxToolBar& bar, int id)
{
    wxUpdateUIEvent event(id);
    event.SetEventObject(&bar);
    if (!bar.GetEventHandler()->ProcessEvent(event) || !event.GetSetChecked()) return std::nullopt;
    return event.GetChecked();
}

// Rests on the bar's items and wx's tools standing in the same order; an item that is not on the
// bar has index -1 and gives null.
wxToolBarToolBase* ToolOfItem(wxToolBar& bar, GtkToolItem* item)
{
    const int index = gtk_toolbar_get_item_index(bar.GTKGetToolbar(), item);
    return index >= 0 && index < static_cast<int>(bar.GetToolsCount())
        ? const_cast<wxToolBarToolBase*>(bar.GetToolByPos(index))
        : nullptr;
}

void PressTool(GtkMenuItem*, gpointer data)
{
    GtkWidget* button = gtk_bin_get_child(GTK_BIN(data));
    if (GTK_IS_BUTTON(button) && gtk_widget_is_sensitive(GTK_WIDGET(data))) gtk_button_clicked(GTK_BUTTON(button));
}

// Made afresh each time the toolkit fills the menu, so that the entry shows
// the tool's state of the moment.
gboolean MakeEntry(GtkToolItem* item, gpointer data)
{
    auto& bar = *static_cast<wxToolBar*>(data);
    const wxToolBarToolBase* tool = ToolOfItem(bar, item);
    const auto* namer = static_cast<const ToolNamer*>(g_object_get_data(G_OBJECT(bar.GTKGetToolbar()), kNamer));
    // FALSE leaves the entry to the toolkit's own default.
    if (tool == nullptr || tool->IsControl() || tool->IsSeparator() || namer == nullptr) return FALSE;
    const wxString name = (*namer)(*tool);
    if (name.empty()) {
        // A null entry together with TRUE means the item is dealt with and has nothing to list.
        gtk_tool_item_set_proxy_menu_item(item, kProxyId, nullptr);
        return TRUE;
    }
    const std::optional<bool> checked = UpdatedCheck(bar, tool->GetId());
    GtkWidget* entry =
        checked ? gtk_check_menu_item_new_with_label(name.utf8_str()) : gtk_menu_item_new_with_label(name.utf8_str());
    // Set before "activate" is connected: making a check item active emits that signal, which
    // would press the tool while the menu is still being filled.
    if (checked) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry), *checked);
    gtk_widget_set_sensitive(entry, gtk_widget_get_sensitive(GTK_WIDGET(item)));
    g_signal_connect(entry, "activate", G_CALLBACK(PressTool), item);
    gtk_tool_item_set_proxy_menu_item(item, kProxyId, entry);
    return TRUE;
}

} // namespace

void NameOverflowEntries(wxToolBar& bar, ToolNamer name)
{
    GtkToolbar* toolbar = bar.GTKGetToolbar();
    if (toolbar == nullptr) return;
    // The widget owns this copy and deletes it with itself, since entries are asked for after this
    // call has returned.
    if (g_object_get_data(G_OBJECT(toolbar), kNamer) == nullptr)
        g_object_set_data_full(G_OBJECT(toolbar), kNamer, new ToolNamer(std::move(name)),
                               [](gpointer namer) { delete static_cast<ToolNamer*>(namer); });
    for (int i = 0; i < gtk_toolbar_get_n_items(toolbar); ++i) {
        GtkToolItem* item = gtk_toolbar_get_nth_item(toolbar, i);
        if (!GTK_IS_TOOL_BUTTON(item) || g_object_get_data(G_OBJECT(item), kProxyConnected) != nullptr) continue;
        g_signal_connect(item, "create-menu-proxy", G_CALLBACK(MakeEntry), &bar);
        g_object_set_data(G_OBJECT(item), kProxyConnected, GINT_TO_POINTER(1));
    }
}

} // namespace talvorn

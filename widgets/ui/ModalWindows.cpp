#include "widgets/ui/ModalWindows.h"

#include <gtk/gtk.h>

namespace talvorn {

bool IsModalWindowOpen()
{
    // wx's modal dialogs and GTK's message boxes alike are GTK windows made
    // modal while they run.
    GList* windows = gtk_window_list_toplevels();
    bool open = false;
    for (GList* item = windows; item != nullptr && !open; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        open = gtk_window_get_modal(window) && gtk_widget_get_visible(GTK_WIDGET(window));
    }
    g_list_free(windows);
    return open;
}

} // namespace talvorn

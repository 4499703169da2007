#include "widgets/ui/ModalWindows.h"

#include <wx/button.h>

#include <gtk/gtk.h>

#include <algorithm>

namespace talvorn {

namespace {

bool IsShownModal(GtkWidget* widget)
{
    return widget != nullptr && GTK_IS_WINDOW(widget) && gtk_window_get_modal(GTK_WINDOW(widget)) &&
        gtk_widget_get_visible(widget);
}

// A message box of the toolkit's runs the toolkit's own loop under wx: it is
// a GTK dialog that is modal while it is shown, though wx never calls it so.
bool IsToolkitBoxRunning(wxDialog& dialog)
{
    GtkWidget* widget = static_cast<GtkWidget*>(dialog.GetHandle());
    return !dialog.IsModal() && widget != nullptr && GTK_IS_DIALOG(widget) && IsShownModal(widget);
}

void CancelWxDialog(wxDialog& dialog)
{
    // Its Cancel button first, so the dialog does what it does on Cancel.
    const int escape = dialog.GetEscapeId() == wxID_ANY ? wxID_CANCEL : dialog.GetEscapeId();
    if (escape != wxID_NONE)
        if (auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(escape));
            button != nullptr && button->IsEnabled()) {
            wxCommandEvent click(wxEVT_BUTTON, escape);
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
        }
    if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
}

// A modal GTK dialog that wx never saw (no hook ran for it).
GtkDialog* FindToolkitDialog()
{
    GList* windows = gtk_window_list_toplevels();
    GtkDialog* found = nullptr;
    for (GList* item = windows; item != nullptr && found == nullptr; item = item->next)
        if (GTK_IS_DIALOG(item->data) && IsShownModal(GTK_WIDGET(item->data))) found = GTK_DIALOG(item->data);
    g_list_free(windows);
    return found;
}

} // namespace

bool IsModalWindowOpen()
{
    // wx's modal dialogs and GTK's message boxes alike are GTK windows made
    // modal while they run.
    GList* windows = gtk_window_list_toplevels();
    bool open = false;
    for (GList* item = windows; item != nullptr && !open; item = item->next)
        open = IsShownModal(GTK_WIDGET(item->data));
    g_list_free(windows);
    return open;
}

int CModalDialogCanceller::Enter(wxDialog* dialog)
{
    m_open.emplace_back(dialog);
    return wxID_NONE;
}

void CModalDialogCanceller::Exit(wxDialog* dialog)
{
    const auto at = std::find_if(m_open.rbegin(), m_open.rend(),
                                 [dialog](const wxWeakRef<wxDialog>& open) { return open.get() == dialog; });
    if (at != m_open.rend()) m_open.erase(std::next(at).base());
}

bool CModalDialogCanceller::CancelInnermost()
{
    // A dialog another hook answered never ran, and one destroyed is gone:
    // neither stays in the list.
    while (!m_open.empty()) {
        wxDialog* dialog = m_open.back().get();
        if (dialog != nullptr && dialog->IsModal()) {
            CancelWxDialog(*dialog);
            return true;
        }
        if (dialog != nullptr && IsToolkitBoxRunning(*dialog)) {
            gtk_dialog_response(GTK_DIALOG(dialog->GetHandle()), GTK_RESPONSE_CANCEL);
            return true;
        }
        m_open.pop_back();
    }
    if (GtkDialog* other = FindToolkitDialog()) {
        gtk_dialog_response(other, GTK_RESPONSE_CANCEL);
        return true;
    }
    return false;
}

} // namespace talvorn

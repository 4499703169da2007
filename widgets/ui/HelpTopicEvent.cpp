/*
 * Sends a help topic request as a command event from the asking window; a null topic becomes an
 * empty string.
 */
#include "widgets/ui/HelpTopicEvent.h"

namespace talvorn {

wxDEFINE_EVENT(EVT_SHOW_HELP_TOPIC, wxCommandEvent);

void RequestHelpTopic(wxWindow& from, const wchar_t* topic)
{
    wxCommandEvent event(EVT_SHOW_HELP_TOPIC, from.GetId());
    event.SetEventObject(&from);
    event.SetString(topic != nullptr ? wxString(topic) : wxString());
    from.ProcessWindowEvent(event);
}

} // namespace talvorn

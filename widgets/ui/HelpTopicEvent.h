#pragma once
// Dialogs and pages ask for their help topic with an event: it travels up
// from the window and, since dialogs let no event pass to their parents,
// reaches the application, which opens the topic in the help viewer.

#include <wx/event.h>
#include <wx/window.h>

namespace talvorn {

// A command event whose string is the topic name.
wxDECLARE_EVENT(EVT_SHOW_HELP_TOPIC, wxCommandEvent);

void RequestHelpTopic(wxWindow& from, const wchar_t* topic);

} // namespace talvorn

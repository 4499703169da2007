#pragma once
// A push button whose caption is shown in a bold copy of its own font (the
// OK, Cancel and action buttons of the program's dialogs). When the bold font
// cannot be made the button keeps its font.

#include "platform/ui/DialogTemplateWx.h"

#include <wx/button.h>

namespace talvorn {

class CAutoBoldButton : public wxButton {
public:
    CAutoBoldButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& position = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = 0);
};

// A template's OK and Cancel made as bold buttons (the default one as the
// dialog's default).
CControlBindings BoldOkCancelBindings();

} // namespace talvorn

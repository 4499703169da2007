#pragma once
// The program's list box base. Tap-and-hold is a stylus gesture the desktop
// does not have, so the list keeps the list box's own handling of taps.

#include <wx/listbox.h>

namespace talvorn {

class CListBoxEx : public wxListBox {
public:
    CListBoxEx(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0)
        : wxListBox(parent, id, position, size, 0, nullptr, style)
    { }
};

} // namespace talvorn

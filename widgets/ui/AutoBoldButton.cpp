#include "widgets/ui/AutoBoldButton.h"

#include "widgets/ui/DerivedFont.h"

namespace talvorn {

CAutoBoldButton::CAutoBoldButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& position,
                                 const wxSize& size, long style)
    : wxButton(parent, id, label, position, size, style)
{
    if (wxFont bold; CreateDerivedFont(bold, this, FontMakeBold)) SetFont(bold);
}

} // namespace talvorn

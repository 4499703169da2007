/*
 * Makes buttons with a bold label and supplies bindings that create them for two dialog items in
 * place of the usual ones.
 */
#include "widgets/ui/AutoBoldButton.h"

#include "widgets/ui/DerivedFont.h"
#include "widgets/ui/HeaderDialog.h"

namespace talvorn {

CAutoBoldButton::CAutoBoldButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& position,
                                 const wxSize& size, long style)
    : wxButton(parent, id, label, position, size, style)
{
    // If no bold font can be made, the button keeps its font.
    if (wxFont bold; CreateDerivedFont(bold, this, FontMakeBold)) SetFont(bold);
}

CControlBindings BoldOkCancelBindings()
{
    CControlBindings bindings;
    const auto makeBold = [](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) -> wxWindow* {
        // The parent window owns the button and deletes it, so nothing here frees it.
        auto* button =
            new CAutoBoldButton(&parent, item.m_id, wxString(item.m_text), rect.GetPosition(), rect.GetSize());
        ApplyDefaultPushButton(*button, item);
        return button;
    };
    bindings.Bind(IDOK, makeBold);
    bindings.Bind(ID_CLOSE, makeBold);
    return bindings;
}

} // namespace talvorn

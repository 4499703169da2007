/*
 * Asks with a stock wxWidgets choice list and turns the chosen row into a piece code for the
 * colour.
 */
#include "dialogs/ui/PromotionDialog.h"

#include "core/util/StringTable.h"
#include "dialogs/PromotionChoices.h"

#include <wx/arrstr.h>
#include <wx/choicdlg.h>

namespace talvorn {

std::optional<int> CPromotionDialog::AskPromotionPiece(int colour)
{
    wxArrayString names;
    // Row i has to name piece i, since only the row number goes to PromotionPieceAt.
    for (unsigned i = 0; i < PromotionPieces().size(); ++i)
        names.Add(wxString(LoadResourceString(kStringFirstPromotionPiece + i)));
    wxSingleChoiceDialog dialog(m_parent, wxString(LoadResourceString(kStringPromoteTo)),
                                wxString(LoadResourceString(kStringPromotion)), names);
    dialog.SetSelection(0);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return PromotionPieceAt(dialog.GetSelection(), colour);
}

} // namespace talvorn

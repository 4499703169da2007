/*
 * Asks in a modal list which piece a pawn becomes and turns the chosen row into a piece code, with
 * 0 for no choice.
 */
#include "views/ui/PromotionChoice.h"

#include "core/chess/ChessMove.h"
#include "core/util/StringTable.h"

#include <wx/arrstr.h>
#include <wx/choicdlg.h>

#include <iterator>

namespace talvorn {

namespace {

enum PromotionString : unsigned {
    kStringPromotion = 1333,
    kStringPromoteTo = 1334,
    // The piece names, in the order of the list: queen, rook, bishop, knight.
    kStringFirstPromotionPiece = 1335,
};

} // namespace

int AskPromotionPiece(wxWindow* parent, int colour)
{
    // The rows follow the string ids from 1335 to 1338, so a change of order here needs the same
    // change in the strings.
    static constexpr int kPieces[] = {kQueen, kRook, kBishop, kKnight};
    wxArrayString names;
    for (unsigned i = 0; i < std::size(kPieces); ++i)
        names.Add(wxString(LoadResourceString(kStringFirstPromotionPiece + i)));
    wxSingleChoiceDialog dialog(parent, wxString(LoadResourceString(kStringPromoteTo)),
                                wxString(LoadResourceString(kStringPromotion)), names);
    dialog.SetSelection(0);
    if (dialog.ShowModal() != wxID_OK) return 0;
    const int index = dialog.GetSelection();
    // Guards the array against a missing selection, which wxWidgets reports as -1.
    if (index < 0 || index > 3) return 0;
    // Black adds 8 to the kind: a black queen is 8 + 2 = 10, a white one 2.
    return (colour & 1) * 8 + kPieces[index];
}

} // namespace talvorn

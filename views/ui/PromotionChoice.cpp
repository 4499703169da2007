#include "views/ui/PromotionChoice.h"

#include "core/chess/ChessMove.h"

#include <wx/arrstr.h>
#include <wx/choicdlg.h>

namespace talvorn {

int AskPromotionPiece(wxWindow* parent, int colour)
{
    static constexpr int kPieces[] = {kQueen, kRook, kBishop, kKnight};
    wxArrayString names;
    for (const wchar_t* name : {L"Queen", L"Rook", L"Bishop", L"Knight"})
        names.Add(name);
    wxSingleChoiceDialog dialog(parent, L"Promote to", L"Promotion", names);
    dialog.SetSelection(0);
    if (dialog.ShowModal() != wxID_OK) return 0;
    const int index = dialog.GetSelection();
    if (index < 0 || index > 3) return 0;
    return (colour & 1) * 8 + kPieces[index];
}

} // namespace talvorn

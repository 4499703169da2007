/*
 * Runs the move selection dialog on a form made from the position, its legal moves and the checked
 * ones, with its size kept under "MoveSelection", and passes on the answer, which is empty when no
 * moves were chosen.
 */
#include "dialogs/ui/MoveSelectionPrompt.h"

#include "dialogs/ui/MoveSelectionDialog.h"

namespace talvorn {

std::optional<std::vector<ChessMove>> CFrameMoveSelection::SelectMoves(const CPosition& position,
                                                                       const std::vector<ChessMove>& legal,
                                                                       const std::vector<ChessMove>& checked)
{
    CMoveSelectionDialog dialog(m_parent, CMoveSelectionForm(position, legal, checked), m_chain);
    dialog.KeepSize(m_settings, L"MoveSelection");
    return dialog.Ask();
}

} // namespace talvorn

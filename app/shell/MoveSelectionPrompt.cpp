/*
 * Runs the move selection dialog and turns its outcome into a yes or no plus the chosen moves.
 */
#include "app/shell/MoveSelectionPrompt.h"

#include "dialogs/ui/MoveSelectionDialog.h"

namespace talvorn {

bool CFrameMoveSelection::SelectMoves(const CPosition& position, const std::vector<ChessMove>& legal,
                                      std::vector<ChessMove>& checked)
{
    CMoveSelectionDialog dialog(m_parent, m_chain);
    dialog.KeepSize(m_settings, L"MoveSelection");
    dialog.Form() = CMoveSelectionForm(position, legal, checked);
    // Leaving here skips the write to `checked`, so a cancelled dialog does not replace the
    // caller's selection.
    if (dialog.ShowModal() != wxID_OK) return false;
    // OK is taken only with a ticked move.
    checked = dialog.Form().GetSelected();
    return !checked.empty();
}

} // namespace talvorn

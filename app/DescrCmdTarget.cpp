#include "app/DescrCmdTarget.h"

namespace talvorn {

CDescrCmdTarget::CDescrCmdTarget()
{
    OnCommand(ID_NULL_MOVE, [this](unsigned) {
        if (CanEdit() && m_game->CanPlayNullMove()) EnterMove(ChessMove(), m_rememberedAction);
    });
    OnUpdate(ID_NULL_MOVE, [this](CCmdUI& ui) { ui.Enable(CanEdit() && m_game->CanPlayNullMove()); });

    OnCommand(ID_BACK, [this](unsigned) {
        if (!CanNavigate() || m_game->IsAtLineStart()) return;
        if (m_forwardMode == 2)
            m_game->GoToPreviousInNotation();
        else
            m_game->GoBack();
    });
    OnCommand(ID_BEGINNING_OF_GAME, [this](unsigned) {
        if (CanNavigate() && !m_game->IsAtLineStart()) m_game->GoToNode(m_game->GetMainLine(), 0);
    });
    const auto backUpdate = [this](CCmdUI& ui) { ui.Enable(CanNavigate() && !m_game->IsAtLineStart()); };
    OnUpdate(ID_BACK, backUpdate);
    OnUpdate(ID_BEGINNING_OF_GAME, backUpdate);

    OnCommand(ID_FORWARD, [this](unsigned) {
        if (!CanNavigate() || !m_game->CanGoForward(m_forwardMode)) return;
        if (m_forwardMode == 2)
            m_game->GoToNextInNotation();
        else if (m_forwardMode == 1 || m_game->GetNextMove().GetVariationCount() == 0)
            m_game->GoForward();
        // At a branch in mode 0 the line is chosen in the Choose Line dialog,
        // which arrives with the dialogs.
    });
    OnUpdate(ID_FORWARD, [this](CCmdUI& ui) { ui.Enable(CanNavigate() && m_game->CanGoForward(m_forwardMode)); });

    OnCommand(ID_END_OF_GAME, [this](unsigned) {
        if (CanNavigate()) m_game->GoToNode(m_game->GetMainLine(), m_game->GetMainLine().GetSize());
    });
    OnUpdate(ID_END_OF_GAME,
             [this](CCmdUI& ui) { ui.Enable(CanNavigate() && !(m_game->IsInMainLine() && m_game->IsAtLineEnd())); });
    BindEditCommands();
}

int CDescrCmdTarget::RememberedFormOf(int action)
{
    if (action == MoveEntryFollowVariation) return MoveEntryReplaceNext;
    if (action == MoveEntryReplaceVariation) return MoveEntryOverwrite;
    return action;
}

bool CDescrCmdTarget::EnterMove(const ChessMove& move, int action)
{
    if (!CanEdit()) return false;
    if (m_game->IsAtLineEnd()) {
        m_game->OverwriteMove(move);
        return true;
    }
    if (m_game->PlayExistingMove(move)) return true;
    int variation = 0;
    if (action == MoveEntryAsk) {
        MoveActionChoice choice;
        if (m_dialog == nullptr) {
            choice.action = MoveEntryNewVariation;
        } else if (!m_dialog->Ask(*m_game, choice) || choice.action == MoveEntryCancelled) {
            return false;
        }
        action = choice.action;
        variation = choice.variation;
        if (choice.remember) m_rememberedAction = RememberedFormOf(choice.action);
    }
    m_game->EnterMoveWithAction(move, action, variation);
    return true;
}

} // namespace talvorn

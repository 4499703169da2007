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
        if (m_forwardMode == ForwardMode::NotationOrder)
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
        if (m_forwardMode == ForwardMode::NotationOrder)
            m_game->GoToNextInNotation();
        else if (m_forwardMode == ForwardMode::FollowLine || m_game->GetNextMove().GetVariationCount() == 0)
            m_game->GoForward();
        // At a branch when asking, the line is chosen in the Choose Line dialog,
        // which arrives with the dialogs.
    });
    OnUpdate(ID_FORWARD, [this](CCmdUI& ui) { ui.Enable(CanNavigate() && m_game->CanGoForward(m_forwardMode)); });

    OnCommand(ID_END_OF_GAME, [this](unsigned) {
        if (CanNavigate()) m_game->GoToNode(m_game->GetMainLine(), m_game->GetMainLine().GetSize());
    });
    OnUpdate(ID_END_OF_GAME,
             [this](CCmdUI& ui) { ui.Enable(CanNavigate() && !(m_game->IsInMainLine() && m_game->IsAtLineEnd())); });
    BindEditCommands();
    BindSymbolCommands();
}

MoveEntryAction CDescrCmdTarget::RememberedFormOf(MoveEntryAction action)
{
    if (action == MoveEntryAction::FollowVariation) return MoveEntryAction::ReplaceNext;
    if (action == MoveEntryAction::ReplaceVariation) return MoveEntryAction::Overwrite;
    return action;
}

bool CDescrCmdTarget::EnterMove(const ChessMove& move, MoveEntryAction action)
{
    if (!CanEdit()) return false;
    if (m_game->IsAtLineEnd()) {
        m_game->OverwriteMove(move);
        return true;
    }
    if (m_game->PlayExistingMove(move)) return true;
    int variation = 0;
    if (action == MoveEntryAction::Ask) {
        std::optional<MoveActionChoice> answer = MoveActionChoice{MoveEntryAction::NewVariation};
        if (m_moveActionPrompt != nullptr) answer = m_moveActionPrompt->Ask(*m_game);
        if (!answer || answer->action == MoveEntryAction::Cancelled) return false;
        const MoveActionChoice& choice = *answer;
        action = choice.action;
        variation = choice.variation;
        if (choice.remember) m_rememberedAction = RememberedFormOf(choice.action);
    }
    m_game->EnterMoveWithAction(move, action, variation);
    return true;
}

} // namespace talvorn

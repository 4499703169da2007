/*
 * Takes entered moves into the owner's game and binds the game commands. EnterMove tries the cheap
 * outcomes first and asks the user only when a new move collides with an existing continuation. It
 * does not consult the remembered action itself: the caller passes it in, as the null move command
 * does.
 */
#include "app/DescrCmdTarget.h"

namespace talvorn {

CDescrCmdTarget::CDescrCmdTarget()
{
    OnCommand(ID_NULL_MOVE, [this](unsigned) {
        if (CanEdit() && m_game->CanPlayNullMove()) EnterMove(ChessMove(), m_rememberedAction);
    });
    OnUpdate(ID_NULL_MOVE, [this](CCmdUI& ui) { ui.Enable(CanEdit() && m_game->CanPlayNullMove()); });

    BindNavigationCommands();
    BindEditCommands();
    BindSymbolCommands();
}

void CDescrCmdTarget::RunBusy(const std::function<void()>& edit)
{
    if (m_busyHook) m_busyHook(true);
    // The destructor makes the closing call, so the hook gets its false even when the edit throws.
    struct EndBusy {
        const std::function<void(bool)>& hook;
        ~EndBusy()
        {
            if (hook) hook(false);
        }
    } endBusy{m_busyHook};
    edit();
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
    // A move that is already there is simply followed, without a question.
    if (m_game->PlayExistingMove(move)) return true;
    int variation = 0;
    if (action == MoveEntryAction::Ask) {
        std::optional<MoveActionChoice> answer = MoveActionChoice{MoveEntryAction::NewVariation};
        if (m_moveActionPrompt != nullptr) answer = m_moveActionPrompt->Ask(*m_game);
        if (!answer || answer->action == MoveEntryAction::Cancelled) return false;
        const MoveActionChoice& choice = *answer;
        action = choice.action;
        variation = choice.variation;
        // Only later entries use the general form; this one is carried out exactly as chosen.
        if (choice.remember) m_rememberedAction = RememberedFormOf(choice.action);
    }
    m_game->EnterMoveWithAction(move, action, variation);
    return true;
}

} // namespace talvorn

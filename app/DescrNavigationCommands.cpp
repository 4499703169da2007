// The navigation commands of the game command target: back, forward,
// beginning and end of the game, and the shortcuts that leave a variation
// or run to the end of the current line. All do nothing with navigation off.

#include "app/DescrCmdTarget.h"

#include "core/chess/MoveNode.h"

namespace talvorn {

// Each command and its menu state share one test, so a command that arrives while its item is
// disabled does nothing.
void CDescrCmdTarget::BindNavigationCommands()
{
    const auto bind = [this](unsigned id, auto run, auto allowed) {
        OnCommand(id, [this, run, allowed](unsigned) {
            // CanNavigate comes first because it also rules out a null game before the
            // dereference.
            if (CanNavigate() && allowed(*m_game)) run(*m_game);
        });
        OnUpdate(id, [this, allowed](CCmdUI& ui) { ui.Enable(CanNavigate() && allowed(*m_game)); });
    };
    const auto notAtStart = [](const CGame& g) { return !g.IsAtLineStart(); };
    bind(
        ID_BACK,
        [this](CGame& g) {
            if (m_forwardMode == ForwardMode::NotationOrder)
                g.GoToPreviousInNotation();
            else
                g.GoBack();
        },
        notAtStart);
    bind(
        ID_BEGINNING_OF_GAME, [](CGame& g) { g.GoToNode(g.GetMainLine(), 0); }, notAtStart);
    bind(
        ID_LEAVE_VARIATION, [](CGame& g) { g.LeaveVariation(); }, notAtStart);
    bind(
        ID_GO_TO_LINE_END, [](CGame& g) { g.GoToLineEnd(); }, [](const CGame& g) { return !g.IsAtLineEnd(); });
    bind(
        ID_LEAVE_VARIATION_FORWARD, [](CGame& g) { g.LeaveVariationForward(); },
        [](const CGame& g) { return !g.IsInMainLine(); });
    // At the end of a variation this stays enabled, since the main line's end is still elsewhere.
    bind(
        ID_END_OF_GAME, [](CGame& g) { g.GoToNode(g.GetMainLine(), g.GetMainLine().GetSize()); },
        [](const CGame& g) { return !(g.IsInMainLine() && g.IsAtLineEnd()); });
    bind(
        ID_FORWARD, [this](CGame&) { Forward(); }, [this](const CGame& g) { return g.CanGoForward(m_forwardMode); });
}

void CDescrCmdTarget::Forward()
{
    // Notation order leaves before the line-end test, so the end of a line does not stop it here.
    if (m_forwardMode == ForwardMode::NotationOrder) {
        m_game->GoToNextInNotation();
        return;
    }
    if (m_game->IsAtLineEnd()) return;
    // The next move may be read only because the line end was ruled out above.
    if (m_forwardMode == ForwardMode::FollowLine || m_game->GetNextMove().GetVariationCount() == 0 ||
        m_selectLinePrompt == nullptr) {
        m_game->GoForward();
        return;
    }
    const std::optional<SelectLineChoice> choice = m_selectLinePrompt->Ask(*m_game);
    // A cancelled question changes neither the position nor the forward mode.
    if (!choice) return;
    // The new mode counts from the next Forward on; this step still follows the chosen line.
    if (choice->alwaysMainLine) m_forwardMode = ForwardMode::FollowLine;
    if (choice->line <= 0)
        m_game->GoForward();
    else if (choice->line <= m_game->GetNextMove().GetVariationCount())
        m_game->EnterVariation(choice->line - 1);
}

} // namespace talvorn

// The game edit commands of the game command target: variations (move up
// and down, promote, delete), the diagram marker and removing annotations
// or the graphical comments (coloured squares and arrows).
// Each is enabled only while the game may be edited and the game allows it.

#include "app/DescrCmdTarget.h"

#include "core/chess/MoveNode.h"

namespace talvorn {

void CDescrCmdTarget::BindEditCommands()
{
    // The tree edits may take long in a big game: they run under the busy hook.
    const auto bind = [this](unsigned id, auto run, auto allowed, bool busy = true) {
        OnCommand(id, [this, run, allowed, busy](unsigned) {
            if (!CanEdit() || !allowed(*m_game)) return;
            if (busy)
                RunBusy([this, run] { run(*m_game); });
            else
                run(*m_game);
        });
        OnUpdate(id, [this, allowed](CCmdUI& ui) { ui.Enable(CanEdit() && allowed(*m_game)); });
    };
    bind(
        ID_MOVE_VARIATION_UP, [](CGame& g) { g.MoveVariationUp(); },
        [](const CGame& g) { return g.CanMoveVariationUp(); });
    bind(
        ID_MOVE_VARIATION_DOWN, [](CGame& g) { g.MoveVariationDown(); },
        [](const CGame& g) { return g.CanMoveVariationDown(); });
    // Promoting and deleting a line need a variation: a path of more than one line.
    bind(
        ID_PROMOTE_LINE, [](CGame& g) { g.PromoteLine(); }, [](const CGame& g) { return !g.IsInMainLine(); });
    bind(
        ID_DELETE_LINE, [](CGame& g) { g.DeleteLine(); }, [](const CGame& g) { return !g.IsInMainLine(); });
    bind(
        ID_DELETE_REMAINING_MOVES, [](CGame& g) { g.DeleteRemainingMoves(); },
        [](const CGame& g) { return !g.IsAtLineEnd(); });
    bind(
        ID_DELETE_PREVIOUS_MOVES, [](CGame& g) { g.DeletePreviousMoves(); },
        [](const CGame& g) { return g.GetCurrentPly() > 1; });
    bind(
        ID_REMOVE_ANNOTATIONS, [](CGame& g) { g.RemoveAnnotations(); },
        [](const CGame& g) { return g.CanRemoveAnnotations(); });
    bind(
        ID_REMOVE_MOVE_ANNOTATION, [](CGame& g) { g.RemoveMoveAnnotation(); },
        [](const CGame& g) { return !g.GetCurrentMove().m_annotations.IsEmpty(); }, false);
    bind(
        ID_DELETE_GRAPHICAL_COMMENTS,
        [](CGame& g) {
            CAnnotationList annotations = g.GetCurrentMove().m_annotations;
            annotations.RemoveColouredSquares();
            annotations.RemoveArrows();
            g.SetCurrentMoveAnnotations(annotations);
        },
        [](const CGame& g) {
            const CAnnotationList& annotations = g.GetCurrentMove().m_annotations;
            return annotations.HasColouredSquares() || annotations.HasArrows();
        },
        false);

    OnCommand(ID_DIAGRAM, [this](unsigned) {
        if (!CanEdit()) return;
        CAnnotationList annotations = m_game->GetCurrentMove().m_annotations;
        if (annotations.HasDiagram())
            annotations.RemoveDiagram();
        else
            annotations.SetDiagram(true);
        m_game->SetCurrentMoveAnnotations(annotations);
    });
    OnUpdate(ID_DIAGRAM, [this](CCmdUI& ui) {
        ui.Enable(CanEdit());
        ui.SetCheck(m_game != nullptr && m_game->GetCurrentMove().m_annotations.HasDiagram() ? 1 : 0);
    });
}

} // namespace talvorn

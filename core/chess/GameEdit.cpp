// The edit commands of a game: deleting lines and moves, promoting and
// reordering variations, and the annotation commands and queries.

#include "core/chess/ClockState.h"
#include "core/chess/Game.h"
#include "core/chess/TextAnnotation.h"

namespace talvorn {

namespace {

// Empties a node of its variations and annotations but leaves its move, so the line around it
// stays playable.
void ClearNode(CMoveNode& node)
{
    node.DeleteVariations();
    node.m_annotations.DeleteAll();
}

// Visits a node before its variations, and those before the line's next node. The same visitor
// object is passed down, so what it gathers covers the whole subtree.
template <class Visit>
void ForEachNode(const CMoveLine& line, Visit&& visit)
{
    for (int i = 0; i < line.GetSize(); ++i) {
        const CMoveNode& node = line.GetAt(i);
        visit(node);
        for (int v = 0; v < node.GetVariationCount(); ++v)
            ForEachNode(*node.GetVariation(v), visit);
    }
}

void CountNodeAnnotations(const CMoveNode& node, int counters[32])
{
    const CAnnotationList& list = node.m_annotations;
    for (int i = 0; i < list.GetCount(); ++i) {
        const CAnnotation* annotation = list.GetAt(i);
        // Just the low seven bits are compared, so 0x82 counts as type 2. Types from 32 up would
        // fall outside the counters and are skipped.
        const int type = annotation->GetType() & 0x7F;
        if (type >= 32) continue;
        if (type == AnnotationTextAfter) {
            if (const auto* text = dynamic_cast<const CTextAnnotation*>(annotation))
                counters[type] += static_cast<int>(text->GetValue().text.size());
        } else {
            ++counters[type];
        }
    }
}

} // namespace

// The current move's variations go too. The path ends at this move and does not run through them,
// so it stays valid.
void CGame::RemoveMoveAnnotation()
{
    ClearNode(GetCurrentMove());
    NotifyAnnotationChanged();
}

void CGame::RemoveAnnotations()
{
    // The path must leave the variations before they are deleted, or its entries would point to
    // destroyed lines.
    GoToNode(m_mainLine, 0);
    ClearNode(m_rootNode);
    // Clearing the main line's nodes is enough, as deeper nodes disappear with their variations.
    for (int i = 0; i < m_mainLine.GetSize(); ++i)
        ClearNode(m_mainLine.GetAt(i));
    NotifyChanged();
}

bool CGame::CanRemoveAnnotations() const
{
    if (!m_rootNode.m_annotations.IsEmpty()) return true;
    for (int i = 0; i < m_mainLine.GetSize(); ++i) {
        const CMoveNode& node = m_mainLine.GetAt(i);
        // A variation counts here even without annotations, since RemoveAnnotations deletes
        // variations as well.
        if (!node.m_annotations.IsEmpty() || node.GetVariationCount() > 0) return true;
    }
    return false;
}

void CGame::DeleteLine()
{
    if (IsInMainLine()) return;
    CMoveLine* variation = m_path.back().line;
    // The path steps back to the branch point before the line is removed, so no entry refers to it
    // afterwards.
    m_path.pop_back();
    SetPath(m_path);
    CMoveNode& branch = variation->GetParent()->GetAt(variation->GetBranchIndex());
    const int index = branch.IndexOfVariation(variation);
    if (index >= 0) branch.RemoveVariation(index);
    NotifyPositionChanged();
    NotifyChanged();
}

void CGame::DeleteRemainingMoves()
{
    const CGamePathEntry& last = m_path.back();
    // Moves after the current place are cut from the current line alone. The path and position
    // stay as they are; at the start of the main line this removes every move.
    if (last.count < last.line->GetSize()) last.line->SetSize(last.count);
    NotifyChanged();
}

void CGame::DeletePreviousMoves()
{
    const CGamePathEntry last = m_path.back();
    // The current move becomes the first of the game. In the main line it needs a move before it;
    // in a variation one move is enough, because the parent's moves are dropped.
    if (IsInMainLine() && last.count < 2) return;
    if (last.count < 1) return;

    CGamePath before = m_path;
    if (--before.back().count == 0 && before.size() > 1) before.pop_back();
    // The new start is the position before the current move, computed while the old start and
    // lines are still in place.
    const CPosition newStart = ReplayPath(before);

    // The clocks as they stood before the current move become the clocks at
    // the start of the shortened game.
    std::vector<const CMoveNode*> played;
    // The list holds pointers into the tree, so the clocks must be worked out before moves are
    // removed below.
    for (int ply = 0; ply < GetCurrentPly(); ++ply)
        played.push_back(&GetMoveAt(ply));
    CClockState clocks;
    clocks.SetFromGame(m_header, m_startPosition, played, GetCurrentPly() - 1);
    m_header.m_whiteClock = clocks.m_remaining[0];
    m_header.m_blackClock = clocks.m_remaining[1];

    m_rootNode.m_annotations.DeleteAll();

    // With count 4, three moves go and the fourth becomes index 0.
    const int dropped = last.count - 1;
    if (IsInMainLine()) {
        m_mainLine.RemoveAt(0, dropped);
        // Removing moves shifts the indices, so the variations' links to their branch points are
        // set again.
        m_mainLine.SetParentLinks();
    } else {
        CMoveLine& parent = *last.line->GetParent();
        CMoveNode& branch = parent.GetAt(last.line->GetBranchIndex());
        // Detaching keeps the variation alive on its own while the main line, which held it, has
        // its moves replaced.
        std::unique_ptr<CMoveLine> variation = branch.DetachVariation(branch.IndexOfVariation(last.line));
        if (dropped > 0) variation->RemoveAt(0, dropped);
        m_mainLine.TakeMoves(*variation);
    }

    m_startPosition = newStart;
    m_setUp = true;
    // One move is played from the new start, which has to be set first because SetPath replays
    // from it.
    m_path.assign(1, {&m_mainLine, 1});
    SetPath(m_path);
    NotifyChanged();
}

void CGame::PromoteLine()
{
    if (IsInMainLine()) return;
    const CGamePathEntry last = m_path.back();
    CMoveLine& variation = *last.line;
    CMoveLine& parent = *variation.GetParent();
    const int branch = variation.GetBranchIndex();

    // The two tails change places. With parent A B C D and variation X Y at branch 2, the parent
    // becomes A B X Y and the variation C D.
    CMoveLine rest;
    rest.TakeMoves(0, parent, branch);
    parent.TakeMoves(branch, variation, 0);
    variation.TakeMoves(rest);

    if (branch < parent.GetSize() && !variation.IsEmpty()) {
        // The promoted move takes over the old main move's variations (among
        // them this line, in its old slot); the variations that the promoted
        // move had go to the old main move, alternatives of the same position.
        CMoveNode ownAlternatives;
        // The promoted move's own variations are parked first, so that they do not mix with those
        // it takes over. Until the next line, the old main move owns the very line it now stands
        // in.
        ownAlternatives.TakeVariations(parent.GetAt(branch), nullptr, 0);
        parent.GetAt(branch).TakeVariations(variation.GetAt(0), &parent, branch);
        variation.GetAt(0).TakeVariations(ownAlternatives, &variation, 0);
    }

    m_path.pop_back();
    // The same moves are played as before, now all in the parent: with branch 2 and one variation
    // move played, count 3. The position therefore needs no replay.
    m_path.back().count += last.count;
    NotifyChanged();
}

bool CGame::CanMoveVariationUp() const
{
    if (IsInMainLine()) return false;
    const CMoveLine* variation = m_path.back().line;
    const CMoveNode& branch = variation->GetParent()->GetAt(variation->GetBranchIndex());
    return branch.IndexOfVariation(variation) > 0;
}

bool CGame::CanMoveVariationDown() const
{
    if (IsInMainLine()) return false;
    const CMoveLine* variation = m_path.back().line;
    const CMoveNode& branch = variation->GetParent()->GetAt(variation->GetBranchIndex());
    const int index = branch.IndexOfVariation(variation);
    // An index of -1 would pass the second test on its own, hence the first.
    return index >= 0 && index + 1 < branch.GetVariationCount();
}

void CGame::MoveVariationUp()
{
    if (!CanMoveVariationUp()) return;
    CMoveLine* variation = m_path.back().line;
    CMoveNode& branch = variation->GetParent()->GetAt(variation->GetBranchIndex());
    const int index = branch.IndexOfVariation(variation);
    // The path refers to the line itself, not to its slot, so swapping leaves the current place
    // unchanged.
    branch.SwapVariations(index, index - 1);
    NotifyChanged();
}

void CGame::MoveVariationDown()
{
    if (!CanMoveVariationDown()) return;
    CMoveLine* variation = m_path.back().line;
    CMoveNode& branch = variation->GetParent()->GetAt(variation->GetBranchIndex());
    const int index = branch.IndexOfVariation(variation);
    branch.SwapVariations(index, index + 1);
    NotifyChanged();
}

bool CGame::HasAnnotations() const
{
    if (!m_rootNode.m_annotations.IsEmpty()) return true;
    for (int i = 0; i < m_mainLine.GetSize(); ++i) {
        if (m_mainLine.GetAt(i).HasAnnotations()) return true;
    }
    return false;
}

void CGame::CountAnnotations(int counters[32]) const
{
    // The root node is not part of the main line and is counted separately. Counts are added to
    // what the caller's array already holds.
    CountNodeAnnotations(m_rootNode, counters);
    ForEachNode(m_mainLine, [counters](const CMoveNode& node) { CountNodeAnnotations(node, counters); });
}

uint32_t CGame::CollectMedals() const
{
    uint32_t medals = m_rootNode.m_annotations.GetMedals();
    // The bits are joined with OR, so a medal found on several moves appears once.
    ForEachNode(m_mainLine, [&medals](const CMoveNode& node) { medals |= node.m_annotations.GetMedals(); });
    return medals;
}

void CGame::SetCurrentMoveAnnotations(const CAnnotationList& annotations)
{
    // Before the first move the annotations go to the root node. Copy is used here, while the
    // method below merges into the list.
    GetCurrentMove().m_annotations.Copy(annotations);
    NotifyAnnotationChanged();
}

void CGame::MergeCurrentMoveAnnotations(const CAnnotationList& annotations)
{
    GetCurrentMove().m_annotations.Merge(annotations);
    NotifyAnnotationChanged();
}

} // namespace talvorn

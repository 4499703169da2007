/*
 * Mirrors a game as a flat list of text items. Each build walks the whole game; Rebuild then
 * replaces every item, while Update replaces just the run that differs, and both finish by
 * selecting the current move. Selection runs both ways: a path change in the game selects an item,
 * and a newly selected item sends the game to its move, with IsCurrentMoveItem ending the round
 * trip. Items are tied to the game by the line's address in m_user1 and the packed kind and ply in
 * m_user2. Without a game the listeners and commands do nothing.
 */
#include "views/NotationModel.h"

#include "core/chess/Game.h"
#include "core/chess/MoveEntryAction.h"
#include "core/chess/Position.h"
#include "core/util/StringTable.h"
#include "views/GameNotifier.h"

#include <algorithm>

namespace talvorn {

// Pictures of equal content are made once, so that an unchanged picture
// item of a new build compares equal to the one shown.
class CNotationModel::CPictureCache : public INotationPictures {
public:
    explicit CPictureCache(INotationPictures* source) : m_source(source) { }
    // Gives null when there is no real source, so the builder sees that there are no pictures. The
    // overrides below use m_source unchecked and must not be called in that case.
    INotationPictures* Source() { return m_source ? this : nullptr; }

    std::shared_ptr<const CTextItemImage> MarksPicture() override
    {
        if (!m_marks) m_marks = m_source->MarksPicture();
        return m_marks;
    }
    std::shared_ptr<const CTextItemImage> MedalStrip(uint32_t medals) override
    {
        // The lookup creates a null entry for a new medal set, which is filled on the next line.
        // If the source returns null, the entry stays null and the source is asked again next
        // time.
        auto& picture = m_medals[medals];
        if (!picture) picture = m_source->MedalStrip(medals);
        return picture;
    }
    std::shared_ptr<const CTextItemImage> Diagram(const CPosition& position) override
    {
        // The state key and the hash key must both match before two positions share a picture.
        auto& picture = m_diagrams[{position.GetStateKey(), position.GetHashKey()}];
        if (!picture) picture = m_source->Diagram(position);
        return picture;
    }
    void ForgetDiagrams() { m_diagrams.clear(); }

private:
    INotationPictures* m_source;
    std::shared_ptr<const CTextItemImage> m_marks;
    std::map<uint32_t, std::shared_ptr<const CTextItemImage>> m_medals;
    std::map<std::pair<uint64_t, uint32_t>, std::shared_ptr<const CTextItemImage>> m_diagrams;
};

namespace {

// Images are compared by pointer, not by content. The line address and the kind and ply count too,
// so an item with the same text that belongs to another move is still replaced and never keeps a
// stale link.
bool SameItem(const CTextItem& shown, const CNotationItem& built)
{
    return shown.m_image == built.m_image && shown.m_text == built.m_text && shown.m_flags == built.m_flags &&
        shown.m_colour == built.m_colour && shown.m_indent == built.m_indent &&
        shown.m_user1 == reinterpret_cast<uintptr_t>(built.m_line) && shown.m_user2 == built.m_kindPly;
}

// Searches depth first through the variations of every move. The wanted pointer is only compared,
// never read, so it may refer to a line that has since been deleted.
bool LineHolds(const CMoveLine& line, const CMoveLine* wanted)
{
    if (&line == wanted) return true;
    for (int i = 0; i < line.GetSize(); ++i)
        for (int v = 0; v < line[i].GetVariationCount(); ++v)
            if (LineHolds(*line[i].GetVariation(v), wanted)) return true;
    return false;
}

} // namespace

CNotationModel::CNotationModel(ITextMeasurer& measurer, ITextItemHost& host, INotationPictures* pictures)
    : CTextItemModel(measurer, host), m_pictures(std::make_unique<CPictureCache>(pictures))
{
    m_formatter.LoadPieceLetters();
    m_formatter.LoadSymbols();
}

CNotationModel::~CNotationModel() = default;

void CNotationModel::SetGame(CGameNotifier* notifier)
{
    // The old subscription ends before m_game changes, so the previous game's events cannot arrive
    // while the model already points to another game.
    m_subscription.End();
    m_game = notifier ? &notifier->GetGame() : nullptr;
    if (!m_game) {
        // m_game is already null here, so OnSelChanged returns at once if the deletion drops the
        // selection.
        DeleteItems(0, GetItemCount());
        return;
    }
    m_subscription = notifier->Subscribe(*this);
    Rebuild();
}

void CNotationModel::SetDiagramsAsPictures(bool on)
{
    if (m_options.m_diagramsAsPictures == on) return;
    m_options.m_diagramsAsPictures = on;
    // With no game the option is just stored, and the next build picks it up.
    if (m_game) Update();
}

void CNotationModel::AddAnswerListener(CNotationAnswerListener* listener)
{
    // Removing first keeps a listener in the list at most once, so one click on an answer is
    // reported to it once. Adding it again moves it to the end.
    RemoveAnswerListener(listener);
    m_answerListeners.push_back(listener);
}

void CNotationModel::RemoveAnswerListener(CNotationAnswerListener* listener)
{
    std::erase(m_answerListeners, listener);
}

// Needs a game: m_game is dereferenced unchecked, so callers test it first.
std::vector<CNotationItem> CNotationModel::BuildItems()
{
    m_options.m_diagramSign = LoadResourceString(kStringDiagramSign);
    m_pictures->ForgetDiagrams();
    return CNotationBuilder(*m_game, m_formatter, m_pictures->Source(), m_options).Build();
}

void CNotationModel::InsertItems(int at, const std::vector<CNotationItem>& items, size_t first, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const CNotationItem& item = items[first + i];
        InsertItem(at + static_cast<int>(i), item.m_text, item.m_image, item.m_flags, item.m_colour, item.m_indent,
                   reinterpret_cast<uintptr_t>(item.m_line), item.m_kindPly);
    }
}

void CNotationModel::Rebuild()
{
    if (!m_game) return;
    const std::vector<CNotationItem> items = BuildItems();
    BeginUpdate();
    DeleteItems(0, GetItemCount());
    InsertItems(0, items, 0, items.size());
    EndUpdate();
    SelectCurrentMove();
}

void CNotationModel::Update()
{
    if (!m_game) return;
    const std::vector<CNotationItem> items = BuildItems();
    const size_t shown = static_cast<size_t>(GetItemCount());
    // Counts the equal items at the front, then those at the back. With 10 items shown and 11
    // built, a new item at index 4 gives head 4 and tail 6, so 10 - 4 - 6 = 0 are deleted and 11 -
    // 4 - 6 = 1 is inserted at 4.
    size_t head = 0;
    while (head < shown && head < items.size() && SameItem(GetItem(static_cast<int>(head)), items[head]))
        ++head;
    size_t tail = 0;
    // The tail may not reach into the head. For A A shown and A A A built, head is 2 and tail must
    // stay 0; counting an item twice would make the unsigned differences below wrap round.
    while (tail < shown - head && tail < items.size() - head &&
           SameItem(GetItem(static_cast<int>(shown - 1 - tail)), items[items.size() - 1 - tail]))
        ++tail;
    BeginUpdate();
    DeleteItems(static_cast<int>(head), static_cast<int>(shown - head - tail));
    InsertItems(static_cast<int>(head), items, head, items.size() - head - tail);
    EndUpdate();
    SelectCurrentMove();
}

// Only the move's own item matches, because the kind is part of the key: the move at ply 5 has the
// value 5, its medals 10 * 65536 + 5. Gives -1 when the move has no item.
int CNotationModel::FindMoveItem(const CMoveLine* line, int ply) const
{
    const uintptr_t wantedLine = reinterpret_cast<uintptr_t>(line);
    const uintptr_t wantedKind = MakeKindPly(NotationKind::Move, ply);
    for (int i = 0; i < GetItemCount(); ++i) {
        const CTextItem& item = GetItem(i);
        if (item.m_user1 == wantedLine && item.m_user2 == wantedKind) return i;
    }
    return -1;
}

bool CNotationModel::IsCurrentMoveItem(const CTextItem& item) const
{
    return m_game && item.m_user1 == reinterpret_cast<uintptr_t>(&m_game->GetCurrentLine()) &&
        item.m_user2 == MakeKindPly(NotationKind::Move, m_game->GetCurrentCount());
}

void CNotationModel::SelectCurrentMove()
{
    if (!m_game) return;
    const int ply = m_game->GetCurrentCount();
    const CTextItem* selected = GetSelectedItem();
    // This ends the round trip when the game's move was itself caused by selecting its item.
    if (selected && IsCurrentMoveItem(*selected)) return;
    if (!selected && ply == 0) return;
    if (ply > 0) {
        const int index = FindMoveItem(&m_game->GetCurrentLine(), ply);
        if (index >= 0) {
            SelectItemAt(index);
            return;
        }
    }
    // Reached at the start of a line, or when the current move has no item: the selection is
    // cleared and the view returns to the top.
    SelectItem(nullptr);
    if (GetItemCount() > 0) EnsureVisible(&GetItem(0));
}

void CNotationModel::OnPathChanged(CGame&) { SelectCurrentMove(); }

void CNotationModel::OnTreeChanged(CGame&, CMoveNode&, int kind, int, bool unchanged)
{
    // The tree is as it was, so the items still fit and only the selection has to follow.
    if (unchanged) {
        SelectCurrentMove();
        return;
    }
    switch (kind) {
    case MoveEntryActionNumber(MoveEntryAction::Overwrite):
    case MoveEntryActionNumber(MoveEntryAction::NewVariation):
    case MoveEntryActionNumber(MoveEntryAction::ReplaceVariation):
    case MoveEntryActionNumber(MoveEntryAction::ReplaceNext):
    case MoveEntryActionNumber(MoveEntryAction::FollowVariation): Update(); break;
    default: break;
    }
}

void CNotationModel::OnGameChanged(CGame&) { Rebuild(); }

void CNotationModel::OnAnnotationChanged(CGame&, CMoveNode&) { Update(); }

void CNotationModel::OnResultChanged(CGame&) { Rebuild(); }

bool CNotationModel::CanSelectItem(uintptr_t line, uintptr_t kindPly)
{
    const int kind = KindOf(kindPly);
    // Answers are clickable but never become the selection. The kind carries the answer's number:
    // kind 15 is reported as answer 2.
    if (kind >= NotationKind::FirstAnswer && kind <= NotationKind::LastAnswer) {
        // A copy: a listener may change the list or the items.
        const std::vector<CNotationAnswerListener*> listeners = m_answerListeners;
        for (CNotationAnswerListener* listener : listeners)
            listener->OnAnswerClicked(m_game, reinterpret_cast<CMoveLine*>(line), PlyOf(kindPly),
                                      kind - NotationKind::FirstAnswer);
        return false;
    }
    if (kind == NotationKind::Move) return true;
    if (!m_annotationItemsNavigate || !m_game) return false;
    // An annotation of another move may be selected, which leads to that move; one of the current
    // move is refused, as there is nowhere to go.
    const bool ofCurrentMove =
        line == reinterpret_cast<uintptr_t>(&m_game->GetCurrentLine()) && PlyOf(kindPly) == m_game->GetCurrentCount();
    return !ofCurrentMove;
}

void CNotationModel::OnSelChanged()
{
    if (!m_game) return;
    const CTextItem* item = GetSelectedItem();
    if (!item) {
        m_game->GoToNode(m_game->GetMainLine(), 0);
        return;
    }
    auto* line = reinterpret_cast<CMoveLine*>(item->m_user1);
    // Items without a line lead nowhere, and the current move's item needs no navigation; going on
    // would answer the game's own path change with another one.
    if (!line || IsCurrentMoveItem(*item)) return;
    m_game->GoToNode(*line, PlyOf(item->m_user2));
}

void CNotationModel::OnItemDblClk(int, const CTextItem& item)
{
    NotationSheetPage page = NotationSheetPage::Default;
    // The item decides only which page opens. The annotations edited are those of the game's
    // current move, whichever item was hit.
    if (&item != GetSelectedItem()) {
        switch (KindOf(item.m_user2)) {
        case NotationKind::TextBefore: page = NotationSheetPage::TextBefore; break;
        case NotationKind::TextAfter: page = NotationSheetPage::TextAfter; break;
        case NotationKind::Medals: page = NotationSheetPage::Medals; break;
        default: break;
        }
    }
    EditAnnotations(page);
}

bool CNotationModel::HoldsLine(const CMoveLine* line) const { return m_game && LineHolds(m_game->GetMainLine(), line); }

void CNotationModel::EditAnnotations(NotationSheetPage page)
{
    if (!m_game || !m_sheetPrompt) return;
    // The sheet is modal but the message queue runs under it: an engine
    // reply may change the current move meanwhile. The edit belongs to the
    // move the sheet was opened on, so its place is kept from here.
    CMoveLine* line = &m_game->GetCurrentLine();
    const int ply = m_game->GetCurrentCount();
    const CMoveNode& node = m_game->GetCurrentMove();

    CNotationSheetRequest request;
    request.m_annotations = node.m_annotations;
    // At ply 0 there is no move, so the piece is not consulted and the flag stays false.
    request.m_blackMove = ply > 0 && (node.m_piece & 8) != 0;
    request.m_textBefore = node.m_annotations.GetTextBefore();
    request.m_textAfter = node.m_annotations.GetTextAfter();
    // A move without symbols leaves all three slots at zero.
    if (const auto symbols = node.m_annotations.GetSymbols())
        for (int slot = 0; slot < 3; ++slot)
            request.m_symbols[slot] = (*symbols)[slot];
    request.m_medals = node.m_annotations.GetMedals();
    request.m_page = page;
    if (ply == 0) {
        // Before the first move of a line only the text after it exists.
        if (page == NotationSheetPage::TextBefore) request.m_page = NotationSheetPage::TextAfter;
        request.m_symbolsDisabled = true;
    }

    const std::optional<CAnnotationList> result = m_sheetPrompt->ShowSheet(request);
    // Besides a cancelled sheet, this covers SetGame(nullptr) having been called while the sheet
    // was open.
    if (!result || !m_game) return;
    // The line may have gone while the sheet was open; then there is no
    // place to write to.
    if (!HoldsLine(line) || ply > line->GetSize()) return;
    // Plies count from 1 and the line's moves from 0, so ply 3 is the move at index 2. The check
    // above ensures that the index exists; ply 0 has no move and writes to the root node.
    CMoveNode& target = ply > 0 ? line->GetAt(ply - 1) : m_game->GetRootNode();
    target.m_annotations.Copy(*result);
    m_game->NotifyAnnotationChanged();
}

} // namespace talvorn

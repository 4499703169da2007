/*
 * Keeps a place in a tree of moves as a path of (line, moves played) entries, from the main line
 * down to the current variation, with the board position that results from replaying it.
 * Navigation edits or rebuilds the path, brings the position in step and then tells the position
 * listeners before the path listeners. The entry of a parent line holds the branch index, so a
 * variation's first move stands in place of the parent's move at that index. Ordinals number the
 * places of the whole tree, which lets a place be carried over to a copy whose lines have other
 * addresses.
 */
#include "core/chess/Game.h"

namespace talvorn {

namespace {

// Shared stand-ins for "no move": one at the end of a line, one beyond the
// current ply.
const CMoveNode& EmptyNextNode()
{
    // A static node gives callers a reference that outlives the call, so GetNextMove can return it
    // at a line end.
    static const CMoveNode node;
    return node;
}

const CMoveNode& EmptyPlyNode()
{
    static const CMoveNode node;
    return node;
}

CPosition StandardStartPosition()
{
    CPosition position;
    position.SetStartPosition();
    return position;
}

} // namespace

CGame::CGame()
    : m_startPosition(StandardStartPosition()), m_currentPosition(m_startPosition),
      m_startMoveNumber(m_startPosition.GetMoveNumber())
{
    // The path has at least this main line entry at all times; the queries call m_path.back()
    // without checking.
    m_path.push_back({&m_mainLine, 0});
}

CGame::CGame(const CPosition& start)
    : m_startPosition(start), m_currentPosition(start), m_startMoveNumber(start.GetMoveNumber())
{
    // A game given the standard start position explicitly does not count as set up.
    m_setUp = !(start == StandardStartPosition());
    m_path.push_back({&m_mainLine, 0});
}

// The default constructor first builds a valid path and empty listener lists; Assign then fills in
// the content.
CGame::CGame(const CGame& other) : CGame() { Assign(other); }

CGame& CGame::operator=(const CGame& other)
{
    if (this != &other) Assign(other);
    return *this;
}

CGame::~CGame() = default;

void CGame::Assign(const CGame& source)
{
    if (this == &source) return;
    // The source's path points into the source's own lines, so the place is remembered as an
    // ordinal and looked up again in the copied tree.
    const int ordinal = source.GetCurrentNodeOrdinal();
    m_header = source.m_header;
    m_startPosition = source.m_startPosition;
    // The current position begins at the start, matching the one-entry path set below;
    // GoToNodeOrdinal then moves both to the copied place.
    m_currentPosition = source.m_startPosition;
    m_setUp = source.m_setUp;
    m_startMoveNumber = source.m_startMoveNumber;
    m_mainLine.DeepCopy(source.m_mainLine);
    m_path.assign(1, {&m_mainLine, 0});
    m_rootNode = source.m_rootNode;

    // Placing the game is not a path change of its own: the path listeners
    // are left out, the position listeners hear of the new position.
    CListenerList<CGamePathListener> pathListeners = std::move(m_pathListeners);
    // Clearing leaves the moved-from list definitely empty while GoToNodeOrdinal notifies.
    m_pathListeners.Clear();
    GoToNodeOrdinal(ordinal);
    m_pathListeners = std::move(pathListeners);

    // The change listeners stay silent while notifications are off; the header listeners are
    // called regardless.
    NotifyChanged();
    m_headerListeners.Notify([this](CGameHeaderListener& l) { l.OnHeaderChanged(*this); });
}

int CGame::GetListenerCount() const
{
    return m_positionListeners.GetCount() + m_pathListeners.GetCount() + m_treeListeners.GetCount() +
        m_changeListeners.GetCount() + m_annotationListeners.GetCount() + m_resultListeners.GetCount() +
        m_headerListeners.GetCount();
}

void CGame::NotifyPositionChanged()
{
    m_positionListeners.Notify([this](CGamePositionListener& l) { l.OnPositionChanged(*this); });
}

void CGame::NotifyPathChanged()
{
    m_pathListeners.Notify([this](CGamePathListener& l) { l.OnPathChanged(*this); });
}

void CGame::NotifyTreeChanged(MoveEntryAction kind, int variation, bool unchanged)
{
    const int number = MoveEntryActionNumber(kind);
    m_treeListeners.Notify(
        [&](CGameTreeListener& l) { l.OnTreeChanged(*this, GetCurrentMove(), number, variation, unchanged); });
}

void CGame::NotifyChanged()
{
    if (m_notifications) m_changeListeners.Notify([this](CGameChangeListener& l) { l.OnGameChanged(*this); });
}

void CGame::NotifyAnnotationChanged()
{
    m_annotationListeners.Notify(
        [this](CGameAnnotationListener& l) { l.OnAnnotationChanged(*this, GetCurrentMove()); });
}

void CGame::NotifyMoved()
{
    NotifyPositionChanged();
    NotifyPathChanged();
}

// ---------------------------------------------------------------------------
// Queries of the current place

CMoveNode& CGame::GetCurrentMove()
{
    // The current move is the last one played, at index count - 1. Before the first move the root
    // node takes its place, so annotations can be attached there too.
    const CGamePathEntry& last = m_path.back();
    return last.count > 0 ? last.line->GetAt(last.count - 1) : m_rootNode;
}

// The cast only reuses the lookup above, which modifies nothing.
const CMoveNode& CGame::GetCurrentMove() const { return const_cast<CGame*>(this)->GetCurrentMove(); }

const CMoveNode& CGame::GetNextMove() const
{
    const CGamePathEntry& last = m_path.back();
    return last.count < last.line->GetSize() ? last.line->GetAt(last.count) : EmptyNextNode();
}

bool CGame::IsAtLineEnd() const { return m_path.back().count >= m_path.back().line->GetSize(); }

bool CGame::CanPlayNullMove() const
{
    // Two null moves may not follow each other within a line, and a side in check may not pass.
    if (m_path.back().count > 0 && GetCurrentMove().IsNullMove()) return false;
    return !m_currentPosition.IsInCheck();
}

// The counts add up across the path: 4 moves of the main line and 3 of a variation give ply 7.
int CGame::GetCurrentPly() const
{
    int ply = 0;
    for (const CGamePathEntry& entry : m_path)
        ply += entry.count;
    return ply;
}

const CMoveNode& CGame::GetMoveAt(int ply) const
{
    if (ply < 0) return EmptyPlyNode();
    for (const CGamePathEntry& entry : m_path) {
        if (ply < entry.count) return entry.line->GetAt(ply);
        // What remains is the index in the next entry. With counts 4 and 3, ply 5 becomes index 1
        // of the variation.
        ply -= entry.count;
    }
    return EmptyPlyNode();
}

// Searches from the current move backwards, so the latest match wins; a node that is not on the
// path gives -1.
int CGame::GetPlyOfNode(const CMoveNode& node) const
{
    for (int ply = GetCurrentPly() - 1; ply >= 0; --ply) {
        if (GetMoveAt(ply).IsIdentical(node)) return ply;
    }
    return -1;
}

void CGame::GetPathMoves(CMoveLine& out) const
{
    // The output is emptied before the path is read, so it must not be a line that the path runs
    // through.
    out.RemoveAll();
    for (const CGamePathEntry& entry : m_path) {
        for (int i = 0; i < entry.count; ++i)
            out.AppendNode(entry.line->GetAt(i));
    }
}

// Replays a separate path from the start, leaving the game's own place untouched and telling no
// listener.
void CGame::GetPositionAt(CMoveLine& line, int count, CPosition& out) const
{
    out = ReplayPath(BuildPath(line, count));
}

bool CGame::CanGoForward(ForwardMode mode) const
{
    // The other modes share the line-end test, including the one that asks at a branch.
    if (mode == ForwardMode::NotationOrder) return !IsAtNotationEnd();
    return !IsAtLineEnd();
}

bool CGame::IsAtNotationEnd() const
{
    // Variations of the last move are read after it, so they still lie ahead even at the line end.
    if (!IsAtLineEnd() || GetCurrentMove().GetVariationCount() > 0) return false;
    // Climbing to the main line, each line must be the last variation of its branch node, and that
    // node the last move of its parent; otherwise something remains to be read.
    for (const CMoveLine* line = m_path.back().line; line->GetParent() != nullptr;) {
        const CMoveLine* parent = line->GetParent();
        const int branch = line->GetBranchIndex();
        const CMoveNode& node = parent->GetAt(branch);
        if (node.IndexOfVariation(line) != node.GetVariationCount() - 1) return false;
        if (branch != parent->GetSize() - 1) return false;
        line = parent;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Path operations

CGamePath CGame::BuildPath(CMoveLine& line, int count) const
{
    CGamePath path;
    CMoveLine* current = &line;
    // A variation with no move played stands for its branch point.
    while (count == 0 && current->GetParent() != nullptr) {
        count = current->GetBranchIndex();
        current = current->GetParent();
    }
    path.push_back({current, count});
    while (current->GetParent() != nullptr) {
        // Parents go in at the front, so the finished path runs from the main line down, the order
        // ReplayPath needs.
        path.insert(path.begin(), {current->GetParent(), current->GetBranchIndex()});
        current = current->GetParent();
    }
    return path;
}

// Plays each entry's moves from the start position in turn. A parent's count stops just before its
// branch move, so the variation's first move is played in the right position.
CPosition CGame::ReplayPath(const CGamePath& path) const
{
    CPosition position = m_startPosition;
    for (const CGamePathEntry& entry : path) {
        for (int i = 0; i < entry.count; ++i) {
            CMoveUndo undo;
            position.MakeMove(entry.line->GetAt(i).GetMove(), undo);
        }
    }
    return position;
}

void CGame::SetPath(const CGamePath& path)
{
    // Callers often edit m_path in place and pass it back to refresh the position; the test avoids
    // assigning it to itself. Notifying is left to the caller.
    if (&path != &m_path) m_path = path;
    m_currentPosition = ReplayPath(m_path);
}

// ---------------------------------------------------------------------------
// Ordinals

namespace {

// Ordinal n counted from the offset of `line`: (line, n) when the line holds
// it, else searched in the variations, last node first.
bool FindOrdinalInLine(int n, CMoveLine& line, CGamePath& path)
{
    // Take a main line of 5 moves with a 4-move variation at index 1 and a 2-move one at index 3.
    // Ordinals 0 to 5 lie in the main line, 6 and 7 in the variation at index 3, and 8 to 11 in
    // the one at index 1.
    if (n <= line.GetSize()) {
        path.push_back({&line, n});
        return true;
    }
    // The rest is at least 1, so a variation is never entered with no move played.
    int rest = n - line.GetSize();
    for (int i = line.GetSize() - 1; i >= 0; --i) {
        CMoveNode& node = line.GetAt(i);
        for (int v = 0; v < node.GetVariationCount(); ++v) {
            CMoveLine& variation = *node.GetVariation(v);
            const int size = variation.CountNodes();
            if (rest <= size) {
                // The variation replaces move i, so i moves of this line are played before it.
                path.push_back({&line, i});
                return FindOrdinalInLine(rest, variation, path);
            }
            rest -= size;
        }
    }
    return false;
}

} // namespace

bool CGame::FindNodeByOrdinal(int ordinal, CGamePath& path) const
{
    path.clear();
    if (ordinal < 0) return false;
    return FindOrdinalInLine(ordinal, const_cast<CMoveLine&>(m_mainLine), path);
}

// The inverse of FindOrdinalInLine, so both must count in the same order. From the innermost line
// outwards it adds the earlier variations of the branch node, those of later nodes, and the
// parent's length. In the example there, the first move of the variation at index 1 gives 1 + 2 +
// 5 = 8.
int CGame::GetCurrentNodeOrdinal() const
{
    int ordinal = m_path.back().count;
    for (size_t e = m_path.size() - 1; e > 0; --e) {
        const CMoveLine* variation = m_path[e].line;
        const CMoveLine& parent = *m_path[e - 1].line;
        const int branch = variation->GetBranchIndex();
        const CMoveNode& node = parent.GetAt(branch);
        for (int v = 0; v < node.GetVariationCount() && node.GetVariation(v) != variation; ++v)
            ordinal += node.GetVariation(v)->CountNodes();
        for (int i = branch + 1; i < parent.GetSize(); ++i) {
            const CMoveNode& later = parent.GetAt(i);
            for (int v = 0; v < later.GetVariationCount(); ++v)
                ordinal += later.GetVariation(v)->CountNodes();
        }
        ordinal += parent.GetSize();
    }
    return ordinal;
}

// ---------------------------------------------------------------------------
// Navigation

void CGame::GoForward()
{
    if (IsAtLineEnd()) return;
    CGamePathEntry& last = m_path.back();
    CMoveUndo undo;
    // One step forward needs just this move played, without replaying the path.
    m_currentPosition.MakeMove(last.line->GetAt(last.count).GetMove(), undo);
    ++last.count;
    NotifyMoved();
}

void CGame::GoBack()
{
    if (m_path.back().count == 0) return;
    // A variation left with no move played is dropped from the path; its parent's entry already
    // stands at the branch point. No undo data is kept, so the position is replayed.
    if (--m_path.back().count == 0 && m_path.size() > 1) m_path.pop_back();
    SetPath(m_path);
    NotifyMoved();
}

void CGame::GoToNode(CMoveLine& line, int count)
{
    CGamePath path = BuildPath(line, count);
    // Comparing the last entries is enough, since a line has one chain of parents. Being there
    // already notifies nobody.
    if (path.back() == m_path.back()) return;
    SetPath(path);
    NotifyMoved();
}

void CGame::EnterVariation(int n)
{
    if (IsAtLineEnd()) return;
    // The entry is copied because push_back below may reallocate the path and invalidate
    // references into it.
    const CGamePathEntry last = m_path.back();
    CMoveNode& next = last.line->GetAt(last.count);
    if (n < 0 || n >= next.GetVariationCount()) return;
    CMoveLine& variation = *next.GetVariation(n);
    // Entering plays the first move at once, so a variation must hold at least one move.
    m_path.push_back({&variation, 1});
    CMoveUndo undo;
    m_currentPosition.MakeMove(variation.GetAt(0).GetMove(), undo);
    NotifyMoved();
}

void CGame::GoToLineEnd()
{
    CMoveLine& line = GetCurrentLine();
    GoToNode(line, line.GetSize());
}

void CGame::LeaveVariationForward()
{
    if (IsInMainLine()) return;
    // The parent's entry stands before the branch move, and GoForward then plays that move.
    // Listeners hear once, from GoForward.
    m_path.pop_back();
    SetPath(m_path);
    GoForward();
}

void CGame::LeaveVariation()
{
    // The main line has no parent to return to, so leaving it means going to the start of the
    // game.
    if (IsInMainLine()) {
        GoToNode(m_mainLine, 0);
        return;
    }
    m_path.pop_back();
    SetPath(m_path);
    NotifyMoved();
}

void CGame::GoToNodeOrdinal(int ordinal)
{
    if (ordinal < 0 || ordinal > m_mainLine.CountNodes()) return;
    CGamePath path;
    if (!FindNodeByOrdinal(ordinal, path)) return;
    SetPath(path);
    NotifyMoved();
}

void CGame::GoToNextInNotation()
{
    const CGamePathEntry last = m_path.back();
    // At the start the current move is the root node, so the first move is played directly.
    if (m_path.size() == 1 && last.count == 0) {
        GoForward();
        return;
    }
    CMoveNode& current = GetCurrentMove();
    // A move's variations are read right after it, before the line goes on.
    if (current.GetVariationCount() > 0) {
        GoToNode(*current.GetVariation(0), 1);
        return;
    }
    if (last.count < last.line->GetSize()) {
        GoToNode(*last.line, last.count + 1);
        return;
    }
    // At the end of a line: the next variation of the branch node, else the
    // move after the branch node, climbing as far as needed.
    for (CMoveLine* line = last.line; line->GetParent() != nullptr;) {
        CMoveLine& parent = *line->GetParent();
        const int branch = line->GetBranchIndex();
        CMoveNode& node = parent.GetAt(branch);
        const int index = node.IndexOfVariation(line);
        if (index + 1 < node.GetVariationCount()) {
            GoToNode(*node.GetVariation(index + 1), 1);
            return;
        }
        // The branch move was read before its variations, so the next one has index branch + 1 and
        // count branch + 2. With branch 3 in a parent of 5 moves the count is 5; with branch 4
        // nothing follows and the climb continues.
        if (branch + 2 <= parent.GetSize()) {
            GoToNode(parent, branch + 2);
            return;
        }
        line = &parent;
    }
}

// The last move read in the notation of a line: its last move, or, when that
// move has variations, the last move read in the last of them.
void CGame::GoToEndOfReading(CMoveLine& line)
{
    CMoveLine* current = &line;
    for (;;) {
        // Each line visited must hold at least one move, or the index would be -1.
        CMoveNode& lastNode = current->GetAt(current->GetSize() - 1);
        if (lastNode.GetVariationCount() == 0) break;
        current = lastNode.GetVariation(lastNode.GetVariationCount() - 1);
    }
    GoToNode(*current, current->GetSize());
}

void CGame::GoToPreviousInNotation()
{
    const CGamePathEntry last = m_path.back();
    if (last.count == 0) return;
    CMoveLine& line = *last.line;
    // The move read before the current one is the end of the previous move's last variation, or
    // that move itself when it has none.
    if (last.count >= 2) {
        CMoveNode& before = line.GetAt(last.count - 2);
        if (before.GetVariationCount() > 0)
            GoToEndOfReading(*before.GetVariation(before.GetVariationCount() - 1));
        else
            GoBack();
        return;
    }
    if (line.GetParent() == nullptr) {
        GoToNode(m_mainLine, 0);
        return;
    }
    CMoveLine& parent = *line.GetParent();
    const int branch = line.GetBranchIndex();
    CMoveNode& node = parent.GetAt(branch);
    const int index = node.IndexOfVariation(&line);
    // From the first move of a variation, reading back leads to the end of the variation before
    // it, or for the first variation to the branch move itself.
    if (index > 0)
        GoToEndOfReading(*node.GetVariation(index - 1));
    else
        GoToNode(parent, branch + 1);
}

// Follows a move already in the tree, trying the line's own next move before its variations. It
// adds nothing and returns false when the move is not there.
bool CGame::GoForwardWithMove(const ChessMove& move)
{
    if (IsAtLineEnd()) return false;
    const CMoveNode& next = GetNextMove();
    if (next.IsSameMove(move)) {
        GoForward();
        return true;
    }
    const int variation = next.FindVariation(move);
    if (variation < 0) return false;
    EnterVariation(variation);
    return true;
}

void CGame::StepForward(ForwardMode mode)
{
    if (mode == ForwardMode::FollowLine)
        GoForward();
    else if (mode == ForwardMode::NotationOrder)
        GoToNextInNotation();
}

void CGame::StepBack(ForwardMode mode)
{
    if (mode == ForwardMode::FollowLine)
        GoBack();
    else if (mode == ForwardMode::NotationOrder)
        GoToPreviousInNotation();
}

// ---------------------------------------------------------------------------
// Header and result

void CGame::SetStart(bool setUp, const CPosition& start)
{
    // Path and current position still belong to the old start until ReplaceMoves resets them.
    m_setUp = setUp;
    m_startPosition = start;
    m_startMoveNumber = start.GetMoveNumber();
}

void CGame::ReplaceMoves(CMoveLine&& moves)
{
    // The path leaves the old lines before they go.
    m_path.assign(1, {&m_mainLine, 0});
    m_mainLine = std::move(moves);
    // A null parent marks the main line; BuildPath and the notation steps climb until they meet
    // it.
    m_mainLine.SetParent(nullptr, 0);
    m_currentPosition = m_startPosition;
    NotifyMoved();
    NotifyChanged();
}

void CGame::NotifyHeaderChanged()
{
    m_headerListeners.Notify([this](CGameHeaderListener& l) { l.OnHeaderChanged(*this); });
}

void CGame::SetHeader(const CGameHeader& header)
{
    if (header == m_header) return;
    const int oldResult = m_header.m_result;
    m_header = header;
    m_headerListeners.Notify([this](CGameHeaderListener& l) { l.OnHeaderChanged(*this); });
    // Header listeners are called for any difference, result listeners afterwards and just when
    // the result number changed.
    if (m_header.m_result != oldResult)
        m_resultListeners.Notify([this](CGameResultListener& l) { l.OnResultChanged(*this); });
}

void CGame::SetResultAndNotify(GameResult result, int reason)
{
    // A draw keeps its reason too: a flag that fell against a side that could
    // not mate ends the game drawn on time.
    const bool finished =
        result == GameResult::BlackWins || result == GameResult::WhiteWins || result == GameResult::Draw;
    // The reason is stored even when the result stays the same, in which case no listener is told.
    // An unfinished game gets reason 0.
    m_header.m_resultReason = static_cast<uint8_t>(finished ? reason : 0);
    if (m_header.m_result == GameResultNumber(result)) return;
    m_header.m_result = GameResultNumber(result);
    m_resultListeners.Notify([this](CGameResultListener& l) { l.OnResultChanged(*this); });
    m_headerListeners.Notify([this](CGameHeaderListener& l) { l.OnHeaderChanged(*this); });
}

void CGame::SetResultFromMove(GameResult result)
{
    // A game end reached inside a variation does not decide the game, and an ongoing result leaves
    // the stored one as it is.
    if (result == GameResult::Ongoing || !IsInMainLine()) return;
    m_header.m_resultReason = 0;
    m_header.m_result = GameResultNumber(result);
    m_resultListeners.Notify([this](CGameResultListener& l) { l.OnResultChanged(*this); });
}

std::wstring CGame::GetWhiteTeamTitle() const { return FormatTeamTitle(m_header.m_whiteTeam); }

std::wstring CGame::GetBlackTeamTitle() const { return FormatTeamTitle(m_header.m_blackTeam); }

int CGame::GetHeaderMedals() const { return m_header.m_medals; }

} // namespace talvorn

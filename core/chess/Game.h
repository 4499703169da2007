#pragma once
// The document of one game: header, start position, the tree of moves with
// variations and annotations, the current position with the path leading to
// it, and seven listener lists. Every change goes through the operations
// below, which keep the path and the current position consistent
// (current position == ReplayPath(path)) and then notify the listeners.

#include "core/chess/GameHeader.h"
#include "core/chess/GameListeners.h"
#include "core/chess/ListenerList.h"
#include "core/chess/ForwardMode.h"
#include "core/chess/MoveEntryAction.h"
#include "core/chess/MoveLine.h"
#include "core/chess/Position.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace talvorn {

class CAnnotationList;

// One step of the path: a line of the tree and how many of its moves are played.
struct CGamePathEntry {
    CMoveLine* line = nullptr;
    int count = 0;

    friend bool operator==(const CGamePathEntry&, const CGamePathEntry&) = default;
};

using CGamePath = std::vector<CGamePathEntry>;

class CGame {
public:
    CGame();
    explicit CGame(const CPosition& start);
    // A copy has the source's content and no listeners.
    CGame(const CGame& other);
    // Takes the source's content; this game keeps its own listeners, which
    // are told as by Assign.
    CGame& operator=(const CGame& other);
    ~CGame();

    // Content copy from another game; this game's listeners are kept and told.
    void Assign(const CGame& source);

    // Listener registration. Registering removes an earlier registration of
    // the same pointer first; lists are called in registration order.
    void AddPositionListener(CGamePositionListener* listener) { m_positionListeners.Add(listener); }
    void RemovePositionListener(CGamePositionListener* listener) { m_positionListeners.Remove(listener); }
    void AddPathListener(CGamePathListener* listener) { m_pathListeners.Add(listener); }
    void RemovePathListener(CGamePathListener* listener) { m_pathListeners.Remove(listener); }
    void AddTreeListener(CGameTreeListener* listener) { m_treeListeners.Add(listener); }
    void RemoveTreeListener(CGameTreeListener* listener) { m_treeListeners.Remove(listener); }
    void AddChangeListener(CGameChangeListener* listener) { m_changeListeners.Add(listener); }
    void RemoveChangeListener(CGameChangeListener* listener) { m_changeListeners.Remove(listener); }
    void AddAnnotationListener(CGameAnnotationListener* listener) { m_annotationListeners.Add(listener); }
    void RemoveAnnotationListener(CGameAnnotationListener* listener) { m_annotationListeners.Remove(listener); }
    void AddResultListener(CGameResultListener* listener) { m_resultListeners.Add(listener); }
    void RemoveResultListener(CGameResultListener* listener) { m_resultListeners.Remove(listener); }
    void AddHeaderListener(CGameHeaderListener* listener) { m_headerListeners.Add(listener); }
    void RemoveHeaderListener(CGameHeaderListener* listener) { m_headerListeners.Remove(listener); }
    int GetListenerCount() const;

    void NotifyPositionChanged();
    void NotifyPathChanged();
    void NotifyTreeChanged(MoveEntryAction kind, int variation, bool unchanged);
    // Calls the change listeners only while notifications are on.
    void NotifyChanged();
    void NotifyAnnotationChanged();
    void SetNotifications(bool on) { m_notifications = on; }
    bool GetNotifications() const { return m_notifications; }

    // Header and result.
    CGameHeader GetHeader() const { return m_header; }
    const CGameHeader& Header() const { return m_header; }
    void SetHeader(const CGameHeader& header);
    // Sets the header's ECO text without telling any listener: the opening
    // classifier keeps it current while the game changes.
    void SetEcoText(std::wstring_view text) { m_header.m_eco = text; }
    void SetResultAndNotify(GameResult result, int reason);
    void SetResultFromMove(GameResult result);
    std::wstring GetWhiteTeamTitle() const;
    std::wstring GetBlackTeamTitle() const;
    int GetHeaderMedals() const;

    // Positions and the tree.
    const CPosition& GetStartPosition() const { return m_startPosition; }
    const CPosition& GetCurrentPosition() const { return m_currentPosition; }
    bool IsSetUp() const { return m_setUp; }
    int GetStartMoveNumber() const { return m_startMoveNumber; }
    CMoveLine& GetMainLine() { return m_mainLine; }
    const CMoveLine& GetMainLine() const { return m_mainLine; }
    CMoveNode& GetRootNode() { return m_rootNode; }
    const CMoveNode& GetRootNode() const { return m_rootNode; }
    const CGamePath& GetPath() const { return m_path; }
    CMoveLine& GetCurrentLine() const { return *m_path.back().line; }
    int GetCurrentCount() const { return m_path.back().count; }
    bool IsInMainLine() const { return m_path.size() == 1; }

    // Queries of the current place.
    CMoveNode& GetCurrentMove();
    const CMoveNode& GetCurrentMove() const;
    // The node after the current position, or a shared empty node at the line end.
    const CMoveNode& GetNextMove() const;
    bool IsAtLineStart() const { return m_path.back().count == 0; }
    bool IsAtLineEnd() const;
    bool CanPlayNullMove() const;
    int GetCurrentPly() const;
    // The node of ply p along the path, or a shared empty node when p is not
    // below the current ply.
    const CMoveNode& GetMoveAt(int ply) const;
    int GetPlyOfNode(const CMoveNode& node) const;
    void GetPathMoves(CMoveLine& out) const;
    void GetPositionAt(CMoveLine& line, int count, CPosition& out) const;
    int GetCurrentNodeOrdinal() const;
    bool CanGoForward(ForwardMode mode) const;
    bool IsAtNotationEnd() const;

    // Navigation: changes only the path and the current position, then calls
    // the position listeners and the path listeners.
    void GoForward();
    void GoBack();
    void GoToNode(CMoveLine& line, int count);
    void EnterVariation(int n);
    void GoToLineEnd();
    void LeaveVariationForward();
    void LeaveVariation();
    void GoToNodeOrdinal(int ordinal);
    void GoToNextInNotation();
    void GoToPreviousInNotation();
    bool GoForwardWithMove(const ChessMove& move);
    // One step in the mode; asking at a branch is the caller's, so that mode
    // steps nowhere here.
    void StepForward(ForwardMode mode);
    void StepBack(ForwardMode mode);

    // Path operations.
    CGamePath BuildPath(CMoveLine& line, int count) const;
    void AppendPathEntry(CMoveLine& line, int count) { m_path.push_back({&line, count}); }
    CPosition ReplayPath(const CGamePath& path) const;
    void SetPath(const CGamePath& path);
    bool FindNodeByOrdinal(int ordinal, CGamePath& path) const;

    // Move entry. The move must be legal in the current position.
    void EnterMove(const ChessMove& move);
    void EnterMoveWithAction(const ChessMove& move, MoveEntryAction action, int variation, int extra = 0);
    bool PlayExistingMove(const ChessMove& move);
    void OverwriteMove(const ChessMove& move);
    void ReplaceVariation(const ChessMove& move, int variation);
    void NewVariation(const ChessMove& move);
    void ReplaceNextMove(const ChessMove& move);
    void NewMainLine(const ChessMove& move);
    void EnterVariationWithMove(const ChessMove& move, int variation);
    // Inserts copies of `moves` without legality checks: as a new variation
    // of line[index], or appended at the line's end. Returns the line that
    // received them and the index before them.
    CGamePathEntry AddVariationLine(CMoveLine& line, int index, const CMoveLine& moves);

    // Edit commands and annotation queries.
    void RemoveMoveAnnotation();
    void RemoveAnnotations();
    bool CanRemoveAnnotations() const;
    void DeleteLine();
    void DeleteRemainingMoves();
    void DeletePreviousMoves();
    bool CanDeletePreviousMoves() const { return GetCurrentPly() > 1; }
    void PromoteLine();
    bool CanMoveVariationUp() const;
    bool CanMoveVariationDown() const;
    void MoveVariationUp();
    void MoveVariationDown();
    bool HasAnnotations() const;
    // Adds to counters[type] for every annotation type below 32; the comment
    // texts add their length in characters to counter 2.
    void CountAnnotations(int counters[32]) const;
    uint32_t CollectMedals() const;
    void SetCurrentMoveAnnotations(const CAnnotationList& annotations);
    void MergeCurrentMoveAnnotations(const CAnnotationList& annotations);

    // Transposition searches: the place where the target arises in the
    // tree, or {null, 0}.
    CGamePathEntry FindPosition(const CPosition& target);
    CGamePathEntry FindMoveSequence(const CGame& other);

    // What the readers of stored games (core/binary/GameForm.h) build a game
    // with. The set-up flag and start position, keeping the moves: callers
    // replace them next.
    void SetStart(bool setUp, const CPosition& start);
    // Replaces all moves by `moves`, whose first move is played in the start
    // position, and goes to the start.
    void ReplaceMoves(CMoveLine&& moves);
    // Sets the header without telling anyone; the reader calls
    // NotifyHeaderChanged once the whole game is in.
    void LoadHeader(const CGameHeader& header) { m_header = header; }
    void NotifyHeaderChanged();

private:
    void NotifyMoved();
    // Builds the node and plays it on the current position; returns the
    // game-result code.
    GameResult PlayNewNode(const ChessMove& move, CMoveNode& node);
    // Entering a move into variation `variation` of the next move: the
    // move's new node played on the current position and that variation's
    // line; none at the end of the line, where the move was entered by
    // overwriting instead.
    struct CVariationEntry {
        CMoveLine& line;
        CMoveNode node;
        GameResult result;
    };
    std::optional<CVariationEntry> PlayIntoVariation(const ChessMove& move, int variation);
    void FinishEntry(MoveEntryAction kind, int variation, bool unchanged, GameResult result);
    GameResult EnterNewVariation(const ChessMove& move);
    void ReplaceNodeKeepingRest(CMoveLine& line, int index, CMoveNode&& node, const CPosition& after);
    void GoToEndOfReading(CMoveLine& line);

    CGameHeader m_header;
    CPosition m_startPosition;
    CPosition m_currentPosition;
    bool m_setUp = false;
    CMoveLine m_mainLine;
    int m_startMoveNumber = 1;
    CGamePath m_path;
    CListenerList<CGamePositionListener> m_positionListeners;
    CListenerList<CGamePathListener> m_pathListeners;
    CListenerList<CGameTreeListener> m_treeListeners;
    CListenerList<CGameChangeListener> m_changeListeners;
    CListenerList<CGameAnnotationListener> m_annotationListeners;
    CListenerList<CGameResultListener> m_resultListeners;
    CListenerList<CGameHeaderListener> m_headerListeners;
    CMoveNode m_rootNode;
    bool m_notifications = true;
};

// Keeps the continuation of `line` from index `first` as far as it stays
// legal from `position`, recomputing the flags of the moves kept; variations
// that become empty are removed.
void ValidateLineFrom(const CPosition& position, CMoveLine& line, int first);

} // namespace talvorn

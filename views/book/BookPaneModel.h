#pragma once
// The opening book pane without its window: it follows the frame's game and
// asks the current book source (CBookNotifier) for the book moves of every
// position, shows the reply to its latest query in the move list and the
// selected move's results in a bar, and carries the book commands of the
// list's menu: "Statistics" shows or hides the bar, "Select Book..." chooses
// the engine's book file, 243 to 248 set the book's mode. Commands go to the
// list first.
//
// Queries are counted from the moment they are asked until their reply:
// "Select Book..." waits until every reply is in. A source switch starts the
// count afresh (the old source's replies no longer come). While hidden the
// pane neither listens to the game nor asks; shown, it asks at once.

#include "core/chess/GameListeners.h"
#include "databases/books/BookNotifier.h"
#include "platform/CmdTarget.h"
#include "platform/CommandTable.h"
#include "views/EngineNotifier.h"
#include "views/book/BookListModel.h"

#include <functional>
#include <string>

namespace talvorn {

class CAIKernel;
class CGameNotifier;

// What the pane's window does for the model.
class IBookPaneView {
public:
    // Empties the list and shows it as a report with statistics columns, or
    // as a plain list of moves.
    virtual void ShowListMode(bool statistics) = 0;
    // The bar below the list, or the list alone.
    virtual void LayoutChildren(bool showBar) = 0;
    // The bar's three segments from the record; null removes them.
    virtual void ShowResults(const CBookStatistics* statistics) = 0;

protected:
    ~IBookPaneView() = default;
};

class CBookPaneModel : public CCmdTarget,
                       public CGamePositionListener,
                       public IBookNotifierListener,
                       public IEngineOutputListener {
public:
    CBookPaneModel();
    ~CBookPaneModel() override;
    CBookPaneModel(const CBookPaneModel&) = delete;
    CBookPaneModel& operator=(const CBookPaneModel&) = delete;

    CBookListModel& List() { return m_list; }
    // The window (null: none yet); a pane without one asks nothing.
    void SetView(IBookPaneView* view) { m_view = view; }

    // The sources; the local one becomes current unless one is.
    void SetNotifier(CBookNotifier* notifier);
    CBookNotifier* GetNotifier() const { return m_notifier; }
    // The engine whose book the local source shows and the commands set.
    void FollowEngine(CEngineNotifier* notifier);
    // The game (null leaves it) and where played moves go.
    void FollowGame(CGameNotifier* notifier, CBoardMoveSink* moveSink);

    // Shown: listens and asks at once. Hidden: stops listening and closes the
    // current source.
    void SetVisible(bool visible);
    bool IsVisible() const { return m_visible; }

    // Moves the pane's listener to the end of the game's position listeners
    // and asks for the current position, when there is a game, a window and
    // the pane is shown.
    void ConnectGame();
    // Prepares the list for the source's replies.
    void OnSourceChanged(CBookSource& source);
    void UpdateResultBar();
    bool IsStatisticsShown() const { return m_statisticsShown; }
    void SetStatisticsShown(bool shown);
    // Whether the bar shows now: chosen, and the current source has statistics.
    bool ShowsBar() const;
    int GetPendingQueries() const { return m_pendingQueries; }
    bool IsOnlineCurrent() const { return m_notifier != nullptr && m_notifier->IsOnlineCurrent(); }

    // Asks the user for a book file; false when cancelled.
    std::function<bool(std::wstring& path)> m_chooseBookFile;
    // Shows a failure of opening the chosen book, at once.
    std::function<void(const std::wstring& message)> m_showError;
    // Shows that the current source failed (a server out of reach). Called
    // from inside the source's answer: the window shows it once the answer
    // has been handled, not in a modal loop nested inside it.
    std::function<void(const std::wstring& message)> m_showSourceFailure;
    // Around the book's opening (a wait cursor).
    std::function<void(bool busy)> m_busy;
    // Whether the frame has a current database to look positions up in.
    std::function<bool()> m_hasCurrentDatabase;

    bool OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe) override;

    void OnPositionChanged(CGame& game) override;
    void OnBookMoves(CBookSource& source, int requestId, const std::vector<CMoveNode>& moves,
                     const std::vector<CBookStatistics>& moveStatistics,
                     const CBookStatistics& positionStatistics) override;
    void OnBookSourceChanging(CBookSource& next) override;
    void OnBookSourceChanged(CBookSource& current) override;
    void OnBookChanged(CAIKernel& kernel) override;

private:
    void BindCommands();
    void SelectBook();
    CBookSource* Current() const { return m_notifier != nullptr ? m_notifier->GetCurrentSource() : nullptr; }
    void LayoutChildren();

    CBookListModel m_list;
    IBookPaneView* m_view = nullptr;
    CBookNotifier* m_notifier = nullptr;
    CEngineNotifier* m_engineNotifier = nullptr;
    CAIKernel* m_kernel = nullptr;
    CGameNotifier* m_gameNotifier = nullptr;
    bool m_statisticsShown = false;
    bool m_visible = false;
    int m_pendingQueries = 0;
    int m_lastRequestId = -1;
    // The current source's failure was shown; reset by an answer without failure.
    bool m_failureShown = false;
    CSubscription m_positionSubscription;
    CSubscription m_bookSubscription;
    CSubscription m_engineSubscription;
};

} // namespace talvorn

#include "views/book/BookPaneModel.h"

#include "core/util/StringTable.h"
#include "engineplay/AIKernel.h"
#include "platform/CommandTable.h"
#include "views/GameNotifier.h"

namespace talvorn {

CBookPaneModel::CBookPaneModel()
{
    m_list.m_onSelectionChanged = [this](int) { UpdateResultBar(); };
    BindCommands();
}

CBookPaneModel::~CBookPaneModel()
{
    // The notifiers may outlive the pane; nothing reaches it after this.
    m_positionSubscription.End();
    m_bookSubscription.End();
    m_engineSubscription.End();
}

void CBookPaneModel::SetNotifier(CBookNotifier* notifier)
{
    m_bookSubscription.End();
    m_notifier = notifier;
    if (m_notifier == nullptr) return;
    m_bookSubscription = m_notifier->Subscribe(*this);
    if (m_notifier->GetCurrentSource() == nullptr)
        m_notifier->MakeCurrent(false);
    else
        OnSourceChanged(*m_notifier->GetCurrentSource());
}

void CBookPaneModel::FollowEngine(CEngineNotifier* notifier)
{
    m_engineSubscription.End();
    m_engineNotifier = notifier;
    m_kernel = notifier != nullptr ? &notifier->GetKernel() : nullptr;
    if (notifier == nullptr) return;
    m_engineSubscription = notifier->Subscribe(*this);
    OnBookChanged(*m_kernel);
}

void CBookPaneModel::FollowGame(CGameNotifier* notifier, CBoardMoveSink* moveSink)
{
    m_positionSubscription.End();
    m_gameNotifier = notifier;
    m_list.SetGame(notifier != nullptr ? &notifier->GetGame() : nullptr);
    m_list.SetMoveSink(moveSink);
    ConnectGame();
}

void CBookPaneModel::SetVisible(bool visible)
{
    if (visible == m_visible) return;
    m_visible = visible;
    if (visible) {
        ConnectGame();
        return;
    }
    m_positionSubscription.End();
    if (CBookSource* current = Current()) current->Close();
}

void CBookPaneModel::ConnectGame()
{
    if (m_gameNotifier == nullptr || m_view == nullptr || !m_visible) return;
    // A new subscription goes to the end of the list, after every other view.
    m_positionSubscription.End();
    m_positionSubscription = m_gameNotifier->Subscribe(*this);
    OnPositionChanged(m_gameNotifier->GetGame());
}

void CBookPaneModel::OnSourceChanged(CBookSource& source)
{
    if (m_view == nullptr) return;
    m_view->ShowListMode(source.HasStatistics());
    m_list.Clear();
    LayoutChildren();
}

bool CBookPaneModel::ShowsBar() const
{
    const CBookSource* current = Current();
    return m_statisticsShown && current != nullptr && current->HasStatistics();
}

void CBookPaneModel::LayoutChildren()
{
    if (m_view != nullptr) m_view->LayoutChildren(ShowsBar());
}

void CBookPaneModel::SetStatisticsShown(bool shown)
{
    m_statisticsShown = shown;
    LayoutChildren();
}

void CBookPaneModel::UpdateResultBar()
{
    if (m_view == nullptr) return;
    CMoveNode move;
    static const CBookStatistics kNoGames;
    const int row = m_list.GetSelection();
    const bool selected = m_list.GetSelectedMove(move) && row < static_cast<int>(m_list.GetMoveStatistics().size());
    m_view->ShowResults(selected ? &m_list.GetMoveStatistics()[row] : &kNoGames);
}

// ---- queries and replies

void CBookPaneModel::OnPositionChanged(CGame& game)
{
    CBookSource* current = Current();
    if (current == nullptr) return;
    // Counted first: a cached answer comes inside the call.
    ++m_pendingQueries;
    if (current->QueryAllMoves(game.GetCurrentPosition().GetSetup(), &m_lastRequestId) != -1) return;
    // Nothing asked (no book): nothing comes, and nothing is listed; a late
    // reply to an earlier query is not shown either.
    --m_pendingQueries;
    m_lastRequestId = -1;
    m_list.Clear();
    if (m_view != nullptr) m_view->ShowResults(nullptr);
}

void CBookPaneModel::OnBookMoves(CBookSource& source, int requestId, const std::vector<CMoveNode>& moves,
                                 const std::vector<CBookStatistics>& moveStatistics,
                                 const CBookStatistics& positionStatistics)
{
    if (m_pendingQueries > 0) --m_pendingQueries;
    // Only the latest query's reply is shown.
    if (requestId != m_lastRequestId) return;
    // A source that failed (a server out of reach) says so once, not at
    // every move, until it answers again.
    const std::wstring failure = moves.empty() ? source.GetLastFailureText() : std::wstring();
    if (failure.empty())
        m_failureShown = false;
    else if (!m_failureShown) {
        m_failureShown = true;
        if (m_showSourceFailure) m_showSourceFailure(failure);
    }
    const CGame* game = m_list.GetGame();
    const int moveNumber = game != nullptr ? game->GetCurrentPosition().GetMoveNumber() : 1;
    m_list.SetBookMoves(moveNumber, moves, moveStatistics, positionStatistics);
    if (!moves.empty())
        UpdateResultBar();
    else if (m_view != nullptr)
        m_view->ShowResults(nullptr);
}

void CBookPaneModel::OnBookSourceChanging(CBookSource& next)
{
    // The old source loses its listener now: its replies will not come.
    m_pendingQueries = 0;
    m_lastRequestId = -1;
    m_failureShown = false;
    OnSourceChanged(next);
}

void CBookPaneModel::OnBookSourceChanged(CBookSource&)
{
    // The bar follows the source that is current now.
    LayoutChildren();
    ConnectGame();
}

void CBookPaneModel::OnBookChanged(CAIKernel& kernel)
{
    if (m_notifier == nullptr) return;
    m_notifier->SetLocalBook(kernel.GetBook());
    // Prepared for the source whose replies come, which may be the online one.
    if (CBookSource* current = Current()) OnSourceChanged(*current);
    ConnectGame();
}

// ---- commands

bool CBookPaneModel::OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe)
{
    return RouteCmdMsg({&m_list}, id, code, ui, probe) || HandleOwn(id, code, ui, probe);
}

void CBookPaneModel::BindCommands()
{
    OnCommand(ID_BOOK_ROW_SELECTED, [this](unsigned) { UpdateResultBar(); });
    OnCommand(ID_BOOK_STATISTICS, [this](unsigned) { SetStatisticsShown(!m_statisticsShown); });
    OnUpdate(ID_BOOK_STATISTICS, [this](CCmdUI& ui) {
        const CBookSource* current = Current();
        if (current == nullptr || !current->HasStatistics()) {
            ui.Enable(false);
            return;
        }
        ui.Enable(true);
        ui.SetCheck(m_statisticsShown ? 1 : 0);
    });
    OnCommand(ID_SELECT_BOOK, [this](unsigned) { SelectBook(); });
    OnUpdate(ID_SELECT_BOOK, [this](CCmdUI& ui) { ui.Enable(m_pendingQueries == 0); });
    OnCommandRange(ID_BOOK_MODE_BEST_MOVE, ID_BOOK_MODE_OFF, [this](unsigned id) {
        if (m_kernel != nullptr && m_kernel->GetBook() != nullptr)
            m_kernel->GetBook()->SetBookMode(static_cast<BookMode>(id - ID_BOOK_MODE_BEST_MOVE));
    });
    OnUpdateRange(ID_BOOK_MODE_BEST_MOVE, ID_BOOK_MODE_OFF, [this](CCmdUI& ui) {
        ui.SetText(LoadResourceString(ui.m_nID));
        const BookMode mode =
            m_kernel != nullptr && m_kernel->GetBook() != nullptr ? m_kernel->GetBook()->GetBookMode() : kBookModeOff;
        ui.SetRadio(static_cast<BookMode>(ui.m_nID - ID_BOOK_MODE_BEST_MOVE) == mode);
        ui.Enable(!IsOnlineCurrent());
    });
    // Reached only where the list allows a lookup: the online book's own
    // database, or the frame's current one.
    OnUpdateRange(ID_BOOK_LOOKUP, ID_BOOK_LOOKUP_ELO_2500, [this](CCmdUI& ui) {
        ui.Enable(IsOnlineCurrent() || (m_hasCurrentDatabase && m_hasCurrentDatabase()));
    });
}

void CBookPaneModel::SelectBook()
{
    std::wstring path;
    if (m_kernel == nullptr || !m_chooseBookFile || !m_chooseBookFile(path)) return;
    const BookMode mode = m_kernel->GetBook() != nullptr ? m_kernel->GetBook()->GetBookMode() : kBookModeOff;
    std::wstring error;
    if (m_busy) m_busy(true);
    const bool opened = m_kernel->SetBook(path, mode, &error);
    if (m_busy) m_busy(false);
    if (!opened && m_showError) m_showError(error);
}

} // namespace talvorn

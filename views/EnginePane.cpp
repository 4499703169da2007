/*
 * Turns the kernel's notifications into the content of two models, the status strip and the lines
 * area, and menu commands into kernel calls. Attach picks the kernel and subscribes; a report then
 * updates a model first and fires a window hook afterwards, so the window reads the updated text.
 * Refresh brings buttons, line count and the switched-off text in step with the kernel.
 * IsAnalysing is false without a kernel, so several handlers use it as their null check too.
 * Installed engines are addressed by their index in a list that is read again for each use.
 */
#include "views/EnginePane.h"

#include "core/util/StringTable.h"
#include "engineplay/AIKernel.h"
#include "engineplay/InstalledEngines.h"
#include "platform/CommandTable.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"
#include "views/EngineViewStrings.h"

#include <algorithm>

namespace talvorn {

CMenuItemData EnginesSubmenu(const CRegistry& registry)
{
    // The caption is loaded just below, so the English text must be registered before it.
    RegisterEngineViewStrings();
    CMenuItemData popup;
    popup.m_text = LoadResourceString(IdsEngines);
    popup.m_flags = MF_POPUP;
    std::vector<std::wstring> names;
    GetInstalledEngineNames(names, registry);
    // The position in the list becomes the command: names[2] gets ID_ENGINE_FIRST + 2. Engines
    // past ID_ENGINE_LAST get no item, since their numbers would belong to other commands.
    for (size_t i = 0; i < names.size() && ID_ENGINE_FIRST + i <= ID_ENGINE_LAST; ++i)
        popup.m_items.push_back({names[i], static_cast<unsigned>(ID_ENGINE_FIRST + i), MF_CHECKABLE, {}});
    return popup;
}

void InsertEnginesSubmenu(std::vector<CMenuItemData>& items, const CRegistry& registry)
{
    items.insert(items.begin(), EnginesSubmenu(registry));
}

CEnginePane::CEnginePane(const CRegistry& registry, const CSettingsStore* settings)
    : m_registry(registry), m_settings(settings)
{
    BindCommands();
}

CEnginePane::~CEnginePane() = default;

void CEnginePane::Attach(CEngineNotifier* notifier)
{
    // The old subscription ends before the kernel pointer changes, so no report of the old
    // notifier is handled with the new kernel.
    m_subscription = CSubscription();
    m_kernel = notifier != nullptr ? &notifier->GetKernel() : nullptr;
    if (notifier != nullptr) m_subscription = notifier->Subscribe(*this);
    Refresh();
}

void CEnginePane::SetWidthInChars(int paneChars, int linesChars)
{
    m_status.SetWidthInChars(paneChars);
    StatusChanged();
    if (m_lines.SetWidthInChars(linesChars)) LinesChanged();
}

bool CEnginePane::IsAnalysing() const { return m_kernel != nullptr && m_kernel->IsAnalysisOn(); }

void CEnginePane::Refresh()
{
    if (m_kernel == nullptr) return;
    const bool analysing = IsAnalysing();
    m_buttonsVisible = analysing;
    m_lines.m_analysing = analysing;
    // Outside analysis one line is shown whatever the kernel's setting: with a MultiPV of 3,
    // analysis shows 3 lines and play shows 1.
    const int shown = analysing ? m_kernel->GetMultiPV() : 1;
    if (shown != m_lines.m_linesShown) {
        m_lines.SetLinesShown(shown);
        LinesChanged();
    }
    if (m_onLayoutChanged) m_onLayoutChanged();
    if (!m_kernel->IsEngineOn()) {
        // The order matters: ClearOutput empties the status model, so the switched-off text has to
        // be set after it.
        ClearOutput();
        m_status.ShowEngineOff();
        StatusChanged();
    } else if (analysing || m_status.IsShowingEngineOff()) {
        // An expected reply has no place in analysis, and one from before the engine was switched
        // off is out of date.
        m_status.ClearPonder();
        StatusChanged();
    }
}

void CEnginePane::ClearOutput()
{
    m_lines.ClearExpectedMove();
    m_lines.ClearOutput();
    m_status.Clear();
    LinesChanged();
    StatusChanged();
}

void CEnginePane::StatusChanged()
{
    // The hooks are optional. Calling an empty std::function throws, so the test lets the pane
    // work without a window.
    if (m_onStatusChanged) m_onStatusChanged();
}

void CEnginePane::LinesChanged()
{
    if (m_onLinesChanged) m_onLinesChanged();
}

void CEnginePane::OnEngineDepth(const CEngineDepthReport& report)
{
    if (m_kernel == nullptr) return;
    // The engine's state is read when the report arrives, so a report that comes after switching
    // off resets the numbers.
    if (m_status.OnDepth(report.m_depth, report.m_selectiveDepth, report.m_nodesPerSecond, m_kernel->IsEngineOn()))
        StatusChanged();
}

void CEnginePane::OnEngineCurrentMove(const CEngineCurrentMoveReport& report)
{
    if (m_kernel == nullptr) return;
    // A search kept to some of the moves counts those.
    int searched = report.m_legalMoveCount;
    if (IsAnalysing() && !m_kernel->GetSelectedAnalysisMoves().empty())
        searched = std::min(searched, static_cast<int>(m_kernel->GetSelectedAnalysisMoves().size()));
    // The move is checked against the position the engine was sent, which need not be the one the
    // game shows now.
    if (m_status.OnCurrentMove(report.m_move, report.m_moveNumber, searched, m_kernel->GetEngine().GetPositionSent()))
        StatusChanged();
}

// The moves themselves are not used. This only marks the output as finished; the old lines stay
// visible until OnLinesChanged takes the mark.
void CEnginePane::OnEngineBestMove(ChessMove, ChessMove) { m_status.OnBestMove(); }

void CEnginePane::OnBookMove(ChessMove, ChessMove) { m_status.OnBestMove(); }

void CEnginePane::OnKernelChanged(CAIKernel&) { Refresh(); }

void CEnginePane::OnPonderStarted(CAIKernel& kernel, const CPosition& before, const CMoveNode& expected)
{
    if (m_status.OnPonderStarted(expected, kernel.IsAnalysisOn())) StatusChanged();
    // The status model gets the analysing flag and decides for itself; the lines model is not
    // told, so the test is needed here.
    if (kernel.IsAnalysisOn()) return;
    m_lines.SetExpectedMove(before, expected);
    LinesChanged();
}

void CEnginePane::OnPonderEnded(CAIKernel&)
{
    m_status.ClearPonder();
    StatusChanged();
    // The expected move was played: the lines start at the game's position.
    m_lines.ClearExpectedMove();
    LinesChanged();
}

void CEnginePane::OnLinesChanged(CAIKernel&, const CAnalysisLines& lines)
{
    // An empty set: the game moved on, and the lines of the position before go.
    const CEngineLine* best = lines.GetLine(0);
    // This branch leaves before TakeNewSearch, so a pending new-search mark survives an empty set
    // and is taken by the first real lines.
    if (best == nullptr) {
        m_lines.ClearOutput();
        m_lines.SetAnalysis(&lines);
        LinesChanged();
        return;
    }
    // Lines of another position than the one the expected move leads to: the
    // user played another move, and the engine searches the real position.
    if (m_lines.HasExpectedMove() && !m_lines.FollowsExpectedMove(*best)) {
        // The expected move goes before SetAnalysis below, so the new lines are not shown as
        // continuing a move that was not played.
        m_lines.ClearExpectedMove();
        m_status.ClearPonder();
        StatusChanged();
    }
    // The first lines after a best move replace the old search's output.
    if (m_status.TakeNewSearch()) {
        // The old output is emptied before the new lines are set; the other way round would wipe
        // the new ones.
        m_lines.ClearOutput();
        StatusChanged();
    }
    m_lines.SetAnalysis(&lines);
    LinesChanged();
}

bool CEnginePane::OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe)
{
    // The pane's own handlers are asked only when the lines area did not take the command. The
    // menu commands are not on this route; they are reached through MenuCommands.
    return m_linesCommands.OnCmdMsg(id, code, ui, probe) || HandleOwn(id, code, ui, probe);
}

void CEnginePane::ChangeLines(int delta)
{
    if (!IsAnalysing()) return;
    const int lines = m_kernel->GetMultiPV() + delta;
    // At 1 line a delta of -1 gives 0, which is ignored, so at least one line remains.
    if (lines < 1) return;
    m_kernel->ChangeMultiPV(lines);
}

// The handlers capture this, so the pane must stay at its address while commands can arrive. Those
// that use the kernel test for it themselves and do not rely on the update handlers having
// disabled the item.
void CEnginePane::BindCommands()
{
    m_linesCommands.OnCommand(ID_MAIN_LINES_AS_LIST, [this](unsigned) {
        if (!m_lines.ToggleListMode()) return;
        if (m_onLayoutChanged) m_onLayoutChanged();
        LinesChanged();
    });
    m_linesCommands.OnUpdate(ID_MAIN_LINES_AS_LIST, [this](CCmdUI& ui) {
        ui.SetCheck(m_lines.IsListMode() ? 1 : 0);
        ui.Enable(m_lines.CanToggleListMode());
    });

    const auto whileAnalysing = [this](CCmdUI& ui) { ui.Enable(IsAnalysing()); };
    OnCommand(ID_MORE_MAINLINES, [this](unsigned) { ChangeLines(1); });
    OnUpdate(ID_MORE_MAINLINES, whileAnalysing);
    OnCommand(ID_LESS_MAINLINES, [this](unsigned) { ChangeLines(-1); });
    OnUpdate(ID_LESS_MAINLINES, whileAnalysing);
    OnCommand(ID_LINES_IN_NOTATION, [this](unsigned) {
        if (m_kernel != nullptr) m_kernel->InsertLinesInNotation();
    });
    OnUpdate(ID_LINES_IN_NOTATION, whileAnalysing);
    OnCommand(ID_CALCULATE_THREATS, [this](unsigned) {
        if (m_kernel == nullptr) return;
        // The mode is switched before the restart so that the new search runs with it.
        m_kernel->SetThreatMode(!m_kernel->IsThreatMode());
        m_kernel->RestartAnalysis();
    });
    OnUpdate(ID_CALCULATE_THREATS, [this](CCmdUI& ui) {
        ui.SetCheck(m_kernel != nullptr && m_kernel->IsThreatMode() ? 1 : 0);
        // IsAnalysing comes first because it also rules out a null kernel. A null move passes the
        // turn, and the item is disabled where the kernel cannot play one.
        ui.Enable(IsAnalysing() && m_kernel->CanSnapshotPlayNullMove());
    });
    OnCommand(ID_LOCK_ENGINE, [this](unsigned) {
        if (m_kernel != nullptr) m_kernel->ToggleLockEngine();
    });
    OnUpdate(ID_LOCK_ENGINE, [this](CCmdUI& ui) {
        ui.SetCheck(m_kernel != nullptr && m_kernel->IsEngineLocked() ? 1 : 0);
        ui.Enable(IsAnalysing());
    });
    OnCommand(ID_NEXT_BEST, [this](unsigned) {
        if (IsAnalysing()) m_kernel->ExcludeBestMove();
    });
    OnUpdate(ID_NEXT_BEST, [this](CCmdUI& ui) {
        // More than one selected move is required so that a move is left once the best is
        // excluded: 2 become 1.
        ui.Enable(IsAnalysing() && m_kernel->GetEngine().SupportsSearchMoves() &&
                  m_kernel->GetSelectedAnalysisMoves().size() > 1);
    });
    OnCommand(ID_MOVE_SELECTION, [this](unsigned) { SelectMoves(); });
    OnUpdate(ID_MOVE_SELECTION,
             [this](CCmdUI& ui) { ui.Enable(IsAnalysing() && m_kernel->GetEngine().SupportsSearchMoves()); });
    m_menuCommands.OnCommand(ID_SWITCH_OFF_ENGINE, [this](unsigned) {
        if (m_sendFrameCommand) m_sendFrameCommand(ID_ENGINE_SWITCH);
    });
    m_menuCommands.OnUpdate(ID_SWITCH_OFF_ENGINE, [this](CCmdUI& ui) {
        ui.SetCheck(m_kernel != nullptr && !m_kernel->IsEngineOn() ? 1 : 0);
    });
    OnCommandRange(ID_ENGINE_FIRST, ID_ENGINE_LAST, [this](unsigned id) { SelectEngine(id - ID_ENGINE_FIRST); });
    OnUpdateRange(ID_ENGINE_FIRST, ID_ENGINE_LAST, [this](CCmdUI& ui) {
        std::vector<std::wstring> names;
        GetInstalledEngineNames(names, m_registry);
        const size_t index = ui.m_nID - ID_ENGINE_FIRST;
        // Commands beyond the installed engines are left untouched.
        if (index >= names.size()) return;
        ui.SetText(names[index]);
        ui.SetRadio(m_kernel != nullptr && m_kernel->GetEngine().IsLoaded() &&
                    m_kernel->GetEngineName() == names[index]);
    });
}

void CEnginePane::SelectMoves()
{
    if (!IsAnalysing() || m_movePrompt == nullptr) return;
    // A copy, so the position shown stays the same while the user is choosing, even if the engine
    // is sent another.
    const CPosition position = m_kernel->GetEngine().GetPositionSent();
    ChessMove buffer[kMaxMoves];
    const int count = CollectLegalMoves(position, buffer);
    const std::vector<ChessMove> legal(buffer, buffer + count);
    const std::optional<std::vector<ChessMove>> checked =
        m_movePrompt->SelectMoves(position, legal, m_kernel->GetSelectedAnalysisMoves());
    // Checked again because analysis may have ended or the kernel been detached while the prompt
    // was open.
    if (!checked || !IsAnalysing()) return;
    // The engine is stopped before its move selection changes and started only after the old
    // output is gone.
    m_kernel->StopEngine();
    m_kernel->SelectAnalysisMoves(*checked);
    // The lines of moves no longer searched go at once.
    m_kernel->ClearOutput();
    m_kernel->StartAnalysis();
}

void CEnginePane::SelectEngine(unsigned index)
{
    std::vector<std::wstring> names;
    GetInstalledEngineNames(names, m_registry);
    if (m_kernel == nullptr || index >= names.size()) return;
    const std::wstring path = GetEnginePath(names[index], m_registry);
    // Captures by reference, so m_busy has to run the work before it returns; only then do its
    // exceptions reach the catch below as well.
    const auto load = [&] {
        m_kernel->SelectEngine(path);
        if (m_settings != nullptr) m_kernel->ApplyEngineSettings(*m_settings);
    };
    try {
        if (m_busy)
            m_busy(load);
        else
            load();
    } catch (const std::exception& failure) {
        std::wstring message;
        // The message is the program's own exception text if there is one, else what(), else the
        // engine's path, so the report is not blank while one of them has text.
        if (const auto* own = dynamic_cast<const CException*>(&failure)) message = own->GetMessageText();
        if (message.empty()) message = Utf8ToWide(failure.what());
        if (m_reportError) m_reportError(message.empty() ? path : message);
    }
    // Also runs after a failed load, so the pane shows the state the kernel was left in.
    Refresh();
}

} // namespace talvorn

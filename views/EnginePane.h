#pragma once
// The engine pane without its window: it follows a kernel through the
// kernel's notifier, keeps the status strip's texts (CEngineOutputModel) and
// the lines area's content (CLinesModel), and answers the pane's commands
// ("More/Less Mainlines", "Lines in Notation", "Calculate Threats", "Lock
// Engine", "Next Best", "Move Selection...", "Switch off Engine", the
// installed engines). The window draws what it keeps and is told through
// the hooks when something changed. Commands go to the lines area first
// ("Main Lines as List"), then to the pane's own.

#include "core/chess/ChessMove.h"
#include "platform/CmdTarget.h"
#include "platform/ResourceReaders.h"
#include "platform/Subscription.h"
#include "views/EngineNotifier.h"
#include "views/EngineOutputModel.h"
#include "views/LinesModel.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace talvorn {

class CRegistry;
class CSettingsStore;

// Asks the user which of a position's legal moves the analysis searches.
class IMoveSelectionPrompt {
public:
    // `checked` holds the moves searched now; the new choice (never empty),
    // none when cancelled.
    virtual std::optional<std::vector<ChessMove>> SelectMoves(const CPosition& position,
                                                              const std::vector<ChessMove>& legal,
                                                              const std::vector<ChessMove>& checked) = 0;

protected:
    ~IMoveSelectionPrompt() = default;
};

// The engines submenu: one item per installed engine (command
// ID_ENGINE_FIRST + index), captioned with string 134 "Engines".
CMenuItemData EnginesSubmenu(const CRegistry& registry);
// Inserts it at the top of a menu's items.
void InsertEnginesSubmenu(std::vector<CMenuItemData>& items, const CRegistry& registry);

class CEnginePane : public CCmdTarget, public IEngineOutputListener {
public:
    // The registry names the installed engines; the settings are applied to
    // a newly chosen engine. Both outlive the pane.
    CEnginePane(const CRegistry& registry, const CSettingsStore* settings);
    ~CEnginePane() override;

    // Follows the notifier's kernel (null: none) and refreshes.
    void Attach(CEngineNotifier* notifier);
    CAIKernel* GetKernel() const { return m_kernel; }

    // The width in average characters of the pane and of its lines area.
    void SetWidthInChars(int paneChars, int linesChars);
    // Shows the kernel's state: buttons, lines count, clearing.
    void Refresh();
    // Empties the status strip and the lines area.
    void ClearOutput();

    bool AreButtonsVisible() const { return m_buttonsVisible; }
    CEngineOutputModel& Status() { return m_status; }
    CLinesModel& Lines() { return m_lines; }

    bool OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe = false) override;
    // The context menu's own commands after the pane's: "Switch off Engine",
    // checked while the engine is off (the frame's menu item of the same
    // command keeps the frame's handling).
    CCmdTarget& MenuCommands() { return m_menuCommands; }

    // The window's part.
    std::function<void()> m_onStatusChanged;
    std::function<void()> m_onLinesChanged;
    // Buttons shown or hidden, list or text block.
    std::function<void()> m_onLayoutChanged;
    // Sends a command to the frame ("Switch off Engine" sends 374).
    std::function<void(unsigned command)> m_sendFrameCommand;
    // Reports a failure (an engine library that does not load).
    std::function<void(const std::wstring& message)> m_reportError;
    // Runs work that takes a while (a wait cursor in the window).
    std::function<void(const std::function<void()>& work)> m_busy;
    IMoveSelectionPrompt* m_movePrompt = nullptr;

    // IEngineOutputListener.
    void OnEngineDepth(const CEngineDepthReport& report) override;
    void OnEngineCurrentMove(const CEngineCurrentMoveReport& report) override;
    void OnEngineBestMove(ChessMove best, ChessMove ponder) override;
    void OnKernelChanged(CAIKernel& kernel) override;
    void OnPonderStarted(CAIKernel& kernel, const CPosition& before, const CMoveNode& expected) override;
    void OnPonderEnded(CAIKernel& kernel) override;
    void OnLinesChanged(CAIKernel& kernel, const CAnalysisLines& lines) override;
    void OnBookMove(ChessMove move, ChessMove ponder) override;
    void OnOutputCleared(CAIKernel&) override { ClearOutput(); }

private:
    void BindCommands();
    bool IsAnalysing() const;
    void ChangeLines(int delta);
    void SelectMoves();
    void SelectEngine(unsigned index);
    void StatusChanged();
    void LinesChanged();

    const CRegistry& m_registry;
    const CSettingsStore* m_settings;
    CAIKernel* m_kernel = nullptr;
    CSubscription m_subscription;
    CEngineOutputModel m_status;
    CLinesModel m_lines;
    CCmdTarget m_linesCommands;
    CCmdTarget m_menuCommands;
    bool m_buttonsVisible = false;
};

} // namespace talvorn

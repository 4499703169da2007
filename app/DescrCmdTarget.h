#pragma once
// The command target through which the main frame edits and walks the
// current game. It holds no game of its own: it points to its owner's game.
// The owner sets the flags: read-only refuses every edit and every entered
// move; with navigation off the walking commands do nothing. Entered moves
// that meet existing ones ask the move-action question unless a remembered
// action answers it.

#include "core/chess/Game.h"
#include "core/chess/MoveActionPrompt.h"
#include "core/chess/SelectLinePrompt.h"
#include "platform/CmdTarget.h"
#include "platform/CommandTable.h"

#include <functional>

namespace talvorn {

class CDescrCmdTarget : public CCmdTarget {
public:
    CDescrCmdTarget();

    void SetGame(CGame* game) { m_game = game; }
    CGame* GetGame() const { return m_game; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsReadOnly() const { return m_readOnly; }
    void SetNavigation(bool on) { m_navigation = on; }
    bool IsNavigationOn() const { return m_navigation; }
    MoveEntryAction GetRememberedAction() const { return m_rememberedAction; }
    void SetRememberedAction(MoveEntryAction action) { m_rememberedAction = action; }
    ForwardMode GetForwardMode() const { return m_forwardMode; }
    void SetForwardMode(ForwardMode mode) { m_forwardMode = mode; }
    // The "New Move" question; without one an ask is answered with a new
    // variation.
    void SetMoveActionPrompt(IMoveActionPrompt* prompt) { m_moveActionPrompt = prompt; }
    // The "Choose Line" question of Forward at a branch; without one the
    // line's own continuation is followed.
    void SetSelectLinePrompt(ISelectLinePrompt* prompt) { m_selectLinePrompt = prompt; }
    // Called with true before and false after the long tree edits, so that
    // the owner can show the wait cursor meanwhile.
    void SetBusyHook(std::function<void(bool busy)> hook) { m_busyHook = std::move(hook); }

    // Enters a move of the current position with the action (Ask asks).
    // False when refused (read-only, no game, question cancelled).
    bool EnterMove(const ChessMove& move, MoveEntryAction action);

    // A remembered choice is replayed in its general form: entering a
    // variation as replacing the next move, replacing a variation as
    // overwriting.
    static MoveEntryAction RememberedFormOf(MoveEntryAction action);

private:
    // The commands that change the tree or the annotations (the comment
    // menu's and the Edit menu's).
    void BindEditCommands();
    // The annotation symbol commands: a code each, and "(No)" per slot.
    void BindSymbolCommands();
    // Walking along and out of lines.
    void BindNavigationCommands();
    void Forward();
    // Runs a long edit between the busy hook's two calls.
    void RunBusy(const std::function<void()>& edit);
    bool CanEdit() const { return m_game != nullptr && !m_readOnly; }
    bool CanNavigate() const { return m_game != nullptr && m_navigation; }

    CGame* m_game = nullptr;
    bool m_readOnly = false;
    bool m_navigation = true;
    MoveEntryAction m_rememberedAction = MoveEntryAction::Ask;
    ForwardMode m_forwardMode = ForwardMode::AskAtBranch;
    IMoveActionPrompt* m_moveActionPrompt = nullptr;
    ISelectLinePrompt* m_selectLinePrompt = nullptr;
    std::function<void(bool)> m_busyHook;
};

} // namespace talvorn

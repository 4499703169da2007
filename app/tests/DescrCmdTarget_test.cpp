/*
 * Checks how a command target turns entered moves and menu commands into changes of a game tree.
 * Each test keeps its own game and hands it to the target with SetGame, then reads the outcome
 * from the game (ply, line, annotations) or from the state a probe collects for a menu item.
 * Questions the target would put to the user go to scripted prompts, whose answers are set before
 * the move or command that triggers them. The read-only and navigation flags are tested twice
 * over: the item is disabled, and the command does nothing when it is executed all the same.
 */
#include "app/DescrCmdTarget.h"
#include "core/chess/NagText.h"

#include <gtest/gtest.h>

using namespace talvorn;

namespace {

// Squares count up the files, eight to a file, from zero: e2 is 4 * 8 + 1 = 33 and e4 is 4 * 8 + 3
// = 35.
constexpr ChessMove kE2E4(33, 35);
constexpr ChessMove kE7E5(38, 36);
constexpr ChessMove kC7C5(22, 20);
constexpr ChessMove kD2D4(25, 27);

// Answers from its fields instead of opening a dialog; with confirm off it acts as a cancelled
// dialog.
struct ScriptedDialog : IMoveActionPrompt {
    MoveActionChoice answer;
    bool confirm = true;
    int asked = 0;
    std::optional<MoveActionChoice> Ask(const CGame&) override
    {
        // Counted before the cancel check, so a cancelled question is a question too.
        ++asked;
        if (!confirm) return std::nullopt;
        return answer;
    }
};

TEST(DescrCmdTarget, EnteredMovesAppendFollowOrAsk)
{
    CGame game;
    CDescrCmdTarget target;
    ScriptedDialog dialog;
    target.SetMoveActionPrompt(&dialog);
    EXPECT_FALSE(target.EnterMove(kE2E4, MoveEntryAction::Ask)); // no game
    target.SetGame(&game);

    // At the end of a line there is nothing to conflict with, so Ask appends both moves without a
    // question.
    EXPECT_TRUE(target.EnterMove(kE2E4, MoveEntryAction::Ask));
    EXPECT_TRUE(target.EnterMove(kE7E5, MoveEntryAction::Ask));
    EXPECT_EQ(game.GetMainLine().GetSize(), 2);
    EXPECT_EQ(dialog.asked, 0);

    target.ExecuteCommand(ID_BACK);
    EXPECT_EQ(game.GetCurrentPly(), 1);
    // The move that already follows: forward without asking.
    EXPECT_TRUE(target.EnterMove(kE7E5, MoveEntryAction::Ask));
    EXPECT_EQ(dialog.asked, 0);
    EXPECT_EQ(game.GetCurrentPly(), 2);

    // Back at ply 1 the move that follows is 1...e5. 1...c5 differs from it, so the prompt is
    // needed, and a cancelled prompt makes EnterMove fail.
    target.ExecuteCommand(ID_BACK);
    dialog.confirm = false;
    EXPECT_FALSE(target.EnterMove(kC7C5, MoveEntryAction::Ask));
    EXPECT_EQ(dialog.asked, 1);
    dialog.confirm = true;
    dialog.answer = {MoveEntryAction::NewVariation, 0, false};
    EXPECT_TRUE(target.EnterMove(kC7C5, MoveEntryAction::Ask));
    // The main line keeps its two moves because 1...c5 hangs beside 1...e5, and the game now
    // stands inside that variation.
    EXPECT_EQ(game.GetMainLine().GetSize(), 2);
    EXPECT_FALSE(game.IsInMainLine());

    // Overwrite needs no prompt, so the refusal below comes from the read-only flag and not from a
    // missing answer.
    target.SetReadOnly(true);
    target.ExecuteCommand(ID_BEGINNING_OF_GAME);
    EXPECT_FALSE(target.EnterMove(kD2D4, MoveEntryAction::Overwrite));
}

TEST(DescrCmdTarget, RememberedChoicesAreReplayedInTheirGeneralForm)
{
    // Two choices change when they are remembered, FollowVariation to ReplaceNext and
    // ReplaceVariation to Overwrite; NewMainLine stays what it is.
    EXPECT_EQ(CDescrCmdTarget::RememberedFormOf(MoveEntryAction::FollowVariation), MoveEntryAction::ReplaceNext);
    EXPECT_EQ(CDescrCmdTarget::RememberedFormOf(MoveEntryAction::ReplaceVariation), MoveEntryAction::Overwrite);
    EXPECT_EQ(CDescrCmdTarget::RememberedFormOf(MoveEntryAction::NewMainLine), MoveEntryAction::NewMainLine);

    CGame game;
    CDescrCmdTarget target;
    ScriptedDialog dialog;
    target.SetGame(&game);
    target.SetMoveActionPrompt(&dialog);
    // One move entered and taken back leaves 1.e4 as the following move, so 1.d4 meets a conflict.
    target.EnterMove(kE2E4, MoveEntryAction::Ask);
    target.ExecuteCommand(ID_BACK);
    dialog.answer = {MoveEntryAction::NewVariation, 0, true};
    // The remembered action is read before the move is entered. The prompt's answer carries true
    // as its last value, which makes the target keep that choice for the next conflict.
    EXPECT_TRUE(target.EnterMove(kD2D4, target.GetRememberedAction()));
    EXPECT_EQ(target.GetRememberedAction(), MoveEntryAction::NewVariation);
}

TEST(DescrCmdTarget, FlagsDisableCommands)
{
    CDescrCmdTarget target;
    // ExecuteCommand is called for each disabled id as well, since the target itself has to cope
    // with having no game.
    for (unsigned id : {ID_NULL_MOVE, ID_BACK, ID_FORWARD, ID_END_OF_GAME, ID_BEGINNING_OF_GAME, ID_LEAVE_VARIATION,
                        ID_GO_TO_LINE_END, ID_LEAVE_VARIATION_FORWARD, ID_MOVE_VARIATION_UP, ID_PROMOTE_LINE,
                        ID_DELETE_LINE, ID_DELETE_REMAINING_MOVES, ID_REMOVE_ANNOTATIONS, ID_DIAGRAM,
                        ID_DELETE_GRAPHICAL_COMMENTS, ID_SYMBOL_FIRST + 1, ID_SYMBOL_NONE_MOVE}) {
        EXPECT_FALSE(IsCommandEnabled(target, id)) << id; // no game
        target.ExecuteCommand(id);                        // and nothing happens
    }

    CGame game;
    target.SetGame(&game);
    // An empty game accepts a null move but has no ply to go back to.
    EXPECT_TRUE(IsCommandEnabled(target, ID_NULL_MOVE));
    EXPECT_FALSE(IsCommandEnabled(target, ID_BACK));
    target.EnterMove(kE2E4, MoveEntryAction::Ask);
    EXPECT_TRUE(IsCommandEnabled(target, ID_BACK));
    EXPECT_FALSE(IsCommandEnabled(target, ID_END_OF_GAME)); // main line's end reached
    target.ExecuteCommand(ID_BACK);
    EXPECT_TRUE(IsCommandEnabled(target, ID_END_OF_GAME));
    EXPECT_TRUE(IsCommandEnabled(target, ID_FORWARD));

    // At ply 0 with 1.e4 following, only the navigation flag can hold the game back, so the ply
    // must still be 0 after the command.
    target.SetNavigation(false);
    EXPECT_FALSE(IsCommandEnabled(target, ID_FORWARD));
    target.ExecuteCommand(ID_FORWARD);
    EXPECT_EQ(game.GetCurrentPly(), 0);
    target.SetReadOnly(true);
    EXPECT_FALSE(IsCommandEnabled(target, ID_NULL_MOVE));
    // Both flags are lifted again to show that they leave no trace: the end command reaches ply 1.
    target.SetReadOnly(false);
    target.SetNavigation(true);
    target.ExecuteCommand(ID_END_OF_GAME);
    EXPECT_EQ(game.GetCurrentPly(), 1);
}

} // namespace

namespace {

TEST(DescrCmdTarget, EditCommandsChangeTheTreeAndTheAnnotationsOnlyWhenAllowed)
{
    CGame game;
    CDescrCmdTarget target;
    target.SetGame(&game);
    ASSERT_TRUE(target.EnterMove(kE2E4, MoveEntryAction::Ask));
    ASSERT_TRUE(target.EnterMove(kE7E5, MoveEntryAction::Ask));
    target.ExecuteCommand(ID_BACK);
    // The action is given outright, so this works although the target has no prompt.
    ASSERT_TRUE(target.EnterMove(kC7C5, MoveEntryAction::NewVariation)); // 1...c5 as a variation
    EXPECT_FALSE(game.IsInMainLine());

    // In the main line there is nothing to promote or delete as a line.
    target.ExecuteCommand(ID_BEGINNING_OF_GAME);
    EXPECT_FALSE(IsCommandEnabled(target, ID_PROMOTE_LINE));
    EXPECT_FALSE(IsCommandEnabled(target, ID_DELETE_PREVIOUS_MOVES));

    // A variation is stored on the move it replaces: 1...c5 hangs on main line index 1, which is
    // 1...e5. Ply 1 of the variation is the position after its first move.
    game.GoToNode(*game.GetMainLine()[1].GetVariation(0), 1);
    EXPECT_TRUE(IsCommandEnabled(target, ID_PROMOTE_LINE));
    target.ExecuteCommand(ID_PROMOTE_LINE);
    // Promotion swaps the lines, so index 1 of the main line now holds 1...c5.
    EXPECT_TRUE(game.GetMainLine()[1].IsSameMove(kC7C5));

    // The diagram marker toggles and shows its state.
    EXPECT_TRUE(target.ExecuteCommand(ID_DIAGRAM));
    EXPECT_TRUE(game.GetCurrentMove().m_annotations.HasDiagram());
    CCmdUIProbe probe(ID_DIAGRAM);
    probe.DoUpdate(target, true);
    EXPECT_EQ(probe.m_check, 1);
    // The diagram marker counts as an annotation of the move, so the remove command is enabled by
    // it and takes it away.
    EXPECT_TRUE(IsCommandEnabled(target, ID_REMOVE_MOVE_ANNOTATION));
    target.ExecuteCommand(ID_REMOVE_MOVE_ANNOTATION);
    EXPECT_FALSE(game.GetCurrentMove().m_annotations.HasDiagram());
    EXPECT_FALSE(IsCommandEnabled(target, ID_REMOVE_MOVE_ANNOTATION));

    // From ply 1 everything after 1.e4 goes, which leaves a main line of one move.
    game.GoToNode(game.GetMainLine(), 1);
    target.ExecuteCommand(ID_DELETE_REMAINING_MOVES);
    EXPECT_EQ(game.GetMainLine().GetSize(), 1);

    target.SetReadOnly(true);
    game.GoToNode(game.GetMainLine(), 1);
    EXPECT_FALSE(IsCommandEnabled(target, ID_DIAGRAM));
    target.ExecuteCommand(ID_DIAGRAM);
    EXPECT_FALSE(game.GetCurrentMove().m_annotations.HasDiagram());
}

// The mark a symbol item shows and whether it is enabled.
struct SymbolItem {
    bool enabled;
    int check;
    std::wstring text;
};
SymbolItem UpdateOf(CDescrCmdTarget& target, unsigned id)
{
    CCmdUIProbe probe(id);
    probe.DoUpdate(target, true);
    // The braces fill SymbolItem in the order of its fields, so a field added or moved there has
    // to be matched here.
    return {probe.m_enabled, probe.m_check, probe.m_text};
}

TEST(DescrCmdTarget, SymbolCommandsSetAndClearSlotsOfTheCurrentMove)
{
    RegisterNagStrings();
    CGame game;
    CDescrCmdTarget target;
    target.SetGame(&game);
    // At the start of a line there is no move: every symbol item is disabled,
    // and a move without symbols marks the three "(No)" items.
    EXPECT_FALSE(UpdateOf(target, ID_SYMBOL_FIRST + 1).enabled);
    EXPECT_FALSE(UpdateOf(target, ID_SYMBOL_NONE_MOVE).enabled);
    target.ExecuteCommand(ID_SYMBOL_FIRST + 1);
    // The command is executed at ply 0 although its item is disabled, and the start of the line
    // must not pick up a symbol.
    EXPECT_FALSE(game.GetCurrentMove().m_annotations.HasSymbols());
    ASSERT_TRUE(target.EnterMove(kE2E4, MoveEntryAction::Ask));
    EXPECT_EQ(UpdateOf(target, ID_SYMBOL_FIRST).check, 0); // code 0 is no mark of an empty slot
    for (unsigned none : {ID_SYMBOL_NONE_PREFIX, ID_SYMBOL_NONE_MOVE, ID_SYMBOL_NONE_POSITION}) {
        const SymbolItem item = UpdateOf(target, none);
        EXPECT_TRUE(item.enabled);
        EXPECT_EQ(item.check, 1) << none;
        EXPECT_EQ(item.text, L"(No)");
    }

    // "!" (1) goes to the move slot, "+=" (14) to the position slot, "With
    // the Idea" (140) to the prefix slot; a second move symbol replaces the first.
    for (int code : {1, 14, 140, 3})
        EXPECT_TRUE(target.ExecuteCommand(ID_SYMBOL_FIRST + static_cast<unsigned>(code)));
    // The slots are listed as prefix, move, position. Code 1 went to the move slot first and was
    // replaced by 3, so 1 is gone while 140 and 14 stay.
    EXPECT_EQ(game.GetCurrentMove().m_annotations.GetSymbols(), (SymbolCodes{140, 3, 14}));
    EXPECT_EQ(UpdateOf(target, ID_SYMBOL_FIRST + 3).check, 1);
    EXPECT_EQ(UpdateOf(target, ID_SYMBOL_FIRST + 3).text, L"!!");
    EXPECT_EQ(UpdateOf(target, ID_SYMBOL_FIRST + 1).check, 0);
    EXPECT_EQ(UpdateOf(target, ID_SYMBOL_FIRST + 14).check, 1);
    EXPECT_EQ(UpdateOf(target, ID_SYMBOL_NONE_MOVE).check, 0);

    // "(No)" empties one slot; emptying the last drops the symbol annotation.
    target.ExecuteCommand(ID_SYMBOL_NONE_MOVE);
    EXPECT_EQ(game.GetCurrentMove().m_annotations.GetSymbols(), (SymbolCodes{140, 0, 14}));
    EXPECT_EQ(UpdateOf(target, ID_SYMBOL_NONE_MOVE).check, 1);
    EXPECT_EQ(UpdateOf(target, ID_SYMBOL_NONE_PREFIX).check, 0);
    // With the move slot empty already, clearing these two leaves no symbol at all, and the
    // annotation itself must vanish instead of staying behind as three zeros.
    target.ExecuteCommand(ID_SYMBOL_NONE_PREFIX);
    target.ExecuteCommand(ID_SYMBOL_NONE_POSITION);
    EXPECT_FALSE(game.GetCurrentMove().m_annotations.HasType(AnnotationSymbols));

    target.SetReadOnly(true);
    EXPECT_FALSE(UpdateOf(target, ID_SYMBOL_FIRST + 1).enabled);
    target.ExecuteCommand(ID_SYMBOL_FIRST + 1);
    EXPECT_FALSE(game.GetCurrentMove().m_annotations.HasSymbols());
}

} // namespace

namespace {

// 1. e4 e5 (1... c5) with the game after 1. e4.
void BranchAfterE4(CGame& game, CDescrCmdTarget& target)
{
    // Expects an empty game. A failed ASSERT in this helper ends the helper only, and the calling
    // test runs on.
    target.SetGame(&game);
    ASSERT_TRUE(target.EnterMove(kE2E4, MoveEntryAction::Ask));
    ASSERT_TRUE(target.EnterMove(kE7E5, MoveEntryAction::Ask));
    target.ExecuteCommand(ID_BACK);
    ASSERT_TRUE(target.EnterMove(kC7C5, MoveEntryAction::NewVariation));
    // Ply 1 of the main line is the branching point: both 1...e5 and 1...c5 can follow.
    game.GoToNode(game.GetMainLine(), 1);
}

// Without an answer set, the prompt acts as cancelled.
struct ScriptedLineChoice : ISelectLinePrompt {
    std::optional<SelectLineChoice> answer;
    int asked = 0;
    std::optional<SelectLineChoice> Ask(const CGame&) override
    {
        ++asked;
        return answer;
    }
};

TEST(DescrCmdTarget, ForwardAtABranchAsksUntilTheMainLineIsAlwaysFollowed)
{
    CGame game;
    CDescrCmdTarget target;
    ScriptedLineChoice choose;
    target.SetSelectLinePrompt(&choose);
    BranchAfterE4(game, target);

    target.ExecuteCommand(ID_FORWARD); // cancelled
    EXPECT_EQ(game.GetCurrentPly(), 1);
    // Choice 0 is the main line and 1 its first variation. The second value, when true, switches
    // the target to following the line without asking.
    choose.answer = SelectLineChoice{1, false};
    target.ExecuteCommand(ID_FORWARD); // into the variation
    EXPECT_FALSE(game.IsInMainLine());
    EXPECT_TRUE(game.GetCurrentMove().IsSameMove(kC7C5));
    game.GoToNode(game.GetMainLine(), 1);
    choose.answer = SelectLineChoice{0, true};
    target.ExecuteCommand(ID_FORWARD);
    EXPECT_TRUE(game.IsInMainLine());
    EXPECT_EQ(game.GetCurrentPly(), 2);
    EXPECT_EQ(target.GetForwardMode(), ForwardMode::FollowLine);
    // Cancelled, into the variation, into the main line: three questions. The next step forward
    // must not add a fourth.
    EXPECT_EQ(choose.asked, 3);
    game.GoToNode(game.GetMainLine(), 1);
    target.ExecuteCommand(ID_FORWARD);
    EXPECT_EQ(game.GetCurrentPly(), 2);
    EXPECT_EQ(choose.asked, 3);
}

TEST(DescrCmdTarget, ShortcutsLeaveVariationsAndRunToTheLineEnd)
{
    CGame game;
    CDescrCmdTarget target;
    BranchAfterE4(game, target);
    EXPECT_FALSE(IsCommandEnabled(target, ID_LEAVE_VARIATION_FORWARD)); // main line
    target.ExecuteCommand(ID_GO_TO_LINE_END);
    EXPECT_EQ(game.GetCurrentPly(), 2);
    EXPECT_FALSE(IsCommandEnabled(target, ID_GO_TO_LINE_END));

    game.GoToNode(*game.GetMainLine()[1].GetVariation(0), 1);
    EXPECT_TRUE(IsCommandEnabled(target, ID_LEAVE_VARIATION_FORWARD));
    // Leaving goes to the position before the replaced move, ply 1, not to the position after it.
    target.ExecuteCommand(ID_LEAVE_VARIATION);
    EXPECT_TRUE(game.IsInMainLine());
    EXPECT_EQ(game.GetCurrentPly(), 1);
}

TEST(DescrCmdTarget, GraphicalCommentsGoTogetherAndTreeEditsRunBusy)
{
    CGame game;
    CDescrCmdTarget target;
    std::vector<bool> busy;
    target.SetBusyHook([&busy](bool on) { busy.push_back(on); });
    BranchAfterE4(game, target);

    // Two graphical comments and a diagram marker on one move; only the first two may go. Square
    // 28 is d5, 3 * 8 + 4.
    CAnnotationList annotations;
    annotations.SetColouredSquares({ColouredSquare{ColourRed, 28}});
    annotations.SetArrows({ArrowItem{kE7E5, ColourGreen}});
    annotations.SetDiagram(true);
    game.SetCurrentMoveAnnotations(annotations);
    EXPECT_TRUE(IsCommandEnabled(target, ID_DELETE_GRAPHICAL_COMMENTS));
    target.ExecuteCommand(ID_DELETE_GRAPHICAL_COMMENTS);
    const CAnnotationList& left = game.GetCurrentMove().m_annotations;
    EXPECT_FALSE(left.HasColouredSquares() || left.HasArrows());
    EXPECT_TRUE(left.HasDiagram());
    EXPECT_FALSE(IsCommandEnabled(target, ID_DELETE_GRAPHICAL_COMMENTS));
    // The hook has been set since before the branch was built, so neither entering moves nor
    // removing the graphical comments runs busy.
    EXPECT_TRUE(busy.empty());

    target.ExecuteCommand(ID_DELETE_REMAINING_MOVES);
    // On and then off, once each: the hook must be released after the deletion.
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    EXPECT_EQ(game.GetMainLine().GetSize(), 1);
}

} // namespace

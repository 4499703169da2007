/*
 * Answers the move selection prompt's modal dialog twice with scripted handlers in place of a
 * user. The first handler resizes the dialog, moves the tick from one row to another and accepts;
 * the second checks that the dialog comes back at that size, then cancels. The handlers are queued
 * in the order the two SelectMoves calls use them, and they share the recorded size.
 */
#include "dialogs/ui/MoveSelectionPrompt.h"
#include "dialogs/ui/MoveSelectionDialog.h"

#include "core/chess/Position.h"
#include "platform/ui/testing/GuiTest.h"
#include "platform/ui/testing/ScriptedDialogs.h"

#include "ProgramScriptResources.h"

#include <wx/frame.h>

#include <gtest/gtest.h>

using namespace talvorn;

TEST(FrameMoveSelectionTest, TheDialogsTickedMovesBecomeTheSearchMovesAndCancelKeepsThem)
{
    TALVORN_REQUIRE_GUI();
    CResourceChain chain;
    chain.Add(&resources::ProgramScript());
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "move selection");
    CSettingsStore settings;
    CFrameMoveSelection prompt(frame, settings, chain);
    CPosition position;
    position.SetStartPosition();
    std::vector<ChessMove> legal;
    CPosition(position).GetLegalMoves(legal);
    // Rows follow the legal move list: legal[1] must come up ticked in row 1, and moving the tick
    // to row 3 must return legal[3] alone.
    const std::vector<ChessMove> checked{legal[1]};

    talvorn::testing::CScriptedDialogs dialogs;
    wxSize resized;
    dialogs.Expect("the move selection", [&resized](wxDialog& shown) {
        auto& dialog = dynamic_cast<CMoveSelectionDialog&>(shown);
        resized = dialog.GetSize() + wxSize(60, 40);
        dialog.SetSize(resized);
        CMoveSelectionList& list = *dialog.GetList();
        EXPECT_EQ(list.GetItemCount(), 20);
        EXPECT_TRUE(list.IsItemChecked(1));
        list.Form().TickRow(1, false);
        list.Form().TickRow(3, true);
        return static_cast<wxWindow&>(dialog).TransferDataFromWindow() ? int(wxID_OK) : int(wxID_CANCEL);
    });
    dialogs.Expect("the move selection, cancelled", [&resized](wxDialog& shown) {
        EXPECT_EQ(shown.GetSize(), resized) << "as the user left it";
        return static_cast<int>(wxID_CANCEL);
    });
    EXPECT_EQ(prompt.SelectMoves(position, legal, checked), std::vector<ChessMove>{legal[3]});
    EXPECT_EQ(prompt.SelectMoves(position, legal, checked), std::nullopt);
    frame->Destroy();
    talvorn::testing::PumpPending();
}

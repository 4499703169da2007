// The dialogs' wx classes answered by a script: what each hands back for its
// buttons and controls.
#include "dialogs/ui/MoveActionDialog.h"
#include "dialogs/ui/PlayDialogsWx.h"
#include "dialogs/ui/SelectLineDialog.h"

#include "core/chess/ChessMove.h"
#include "core/chess/Game.h"
#include "dialogs/MoveActionForm.h"
#include "core/chess/MoveLine.h"
#include "core/chess/MoveNode.h"
#include "platform/ui/testing/GuiTest.h"
#include "platform/ui/testing/ScriptedDialogs.h"

#include <wx/choicdlg.h>
#include <wx/frame.h>
#include <wx/richmsgdlg.h>

#include <gtest/gtest.h>

#include "ProgramScriptResources.h"

using namespace talvorn;
using talvorn::testing::CScriptedDialogs;

namespace {

class DialogsUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        m_frame = new wxFrame(nullptr, wxID_ANY, "dialogs");
    }
    void TearDown() override
    {
        if (m_frame != nullptr) m_frame->Destroy();
        talvorn::testing::PumpPending();
    }
    wxFrame* m_frame = nullptr;
};

TEST_F(DialogsUiTest, CoachRemarkTellsTheButtonAndTheBoxWhicheverButtonClosedIt)
{
    CResourceChain chain;
    CWxPlayDialogs prompt(m_frame, chain);
    const CMoveNode node;
    const struct {
        int button;
        bool watching;
    } cases[] = {{wxID_OK, true}, {wxID_OK, false}, {wxID_CANCEL, false}, {wxID_CANCEL, true}};
    for (const auto& c : cases) {
        CScriptedDialogs dialogs;
        dialogs.Expect("the coach's remark", [&](wxDialog& dialog) {
            auto& remark = dynamic_cast<wxRichMessageDialog&>(dialog);
            EXPECT_TRUE(remark.IsCheckBoxChecked()) << "the box comes in checked";
            remark.ShowCheckBox(remark.GetCheckBoxText(), c.watching);
            return c.button;
        });
        const std::optional<CCoachRemarkAnswer> answer = prompt.AskCoachRemark(node);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->takeBack, c.button == wxID_OK) << c.button;
        EXPECT_EQ(answer->coachWatching, c.watching) << c.button;
    }
}

TEST_F(DialogsUiTest, TacticsAndResultDialogsAnswerByTheirButtons)
{
    CResourceChain chain;
    CWxPlayDialogs prompt(m_frame, chain);
    CScriptedDialogs dialogs;
    dialogs.Expect("the tactics dialog", wxID_OK);
    dialogs.Expect("the tactics dialog, closed", wxID_CANCEL);
    dialogs.Expect("the result", wxID_YES);
    dialogs.Expect("the result, declined", wxID_NO);

    CTacticsDialogRequest request;
    request.text = L"Think again";
    request.hintLevel = 2;
    const std::optional<CTacticsAnswer> ok = prompt.AskTactics(request);
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->command, std::nullopt);
    EXPECT_EQ(ok->hintLevel, 2);
    EXPECT_EQ(prompt.AskTactics(request), std::nullopt);

    EXPECT_TRUE(prompt.AskTrainingResult(L"Problem solved.", {{3, 0, 0}}));
    EXPECT_FALSE(prompt.AskTrainingResult(L"Problem solved.", {}));
    ASSERT_EQ(dialogs.Shown().size(), 4u);
    EXPECT_EQ(dialogs.Shown()[0].m_message, "Think again");
    EXPECT_EQ(dialogs.Shown()[2].m_message, "Problem solved.\n3");
}

} // namespace

namespace {

int Square(const char* name) { return (name[0] - 'a') * 8 + (name[1] - '1'); }
ChessMove Move(const char* text) { return ChessMove(Square(text), Square(text + 2)); }

// 1.e4 with the variations 1.d4 and 1.c4, at the start.
void TwoVariations(CGame& game)
{
    game.EnterMove(Move("e2e4"));
    game.GoBack();
    game.EnterMoveWithAction(Move("d2d4"), MoveEntryAction::NewVariation, 0);
    game.GoBack();
    game.EnterMoveWithAction(Move("c2c4"), MoveEntryAction::NewVariation, 0);
    game.GoBack();
}

// Taps a row of the move lines list as the pointer does.
void TapRow(CMoveLinesListBox& list, int row)
{
    const wxRect rect = list.GetItemRect(static_cast<size_t>(row));
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(rect.GetPosition() + wxPoint(4, rect.height / 2));
    down.SetEventObject(&list);
    list.GetEventHandler()->ProcessEvent(down);
}

TEST_F(DialogsUiTest, MoveActionDialogAnswersTheButtonForTheRowAndRemembersIt)
{
    CResourceChain chain;
    chain.Add(&resources::ProgramScript());
    CSettingsStore settings;
    settings.SetInt(kLastMoveActionKey, 4096);
    CGame game;
    TwoVariations(game);
    CMoveActionQuestion question(m_frame, settings, chain);
    CScriptedDialogs dialogs;
    std::vector<std::wstring> rows;
    int focus = 0;
    dialogs.Expect("New Move, Overwrite on the third row", [&](wxDialog& shown) {
        auto& dialog = dynamic_cast<CMoveActionDialog&>(shown);
        rows = dialog.GetList()->Rows();
        focus = dialog.GetInitialFocus();
        EXPECT_EQ(dialog.GetList()->GetSelection(), 0);
        dialog.GetList()->SetSelection(2);
        wxCommandEvent click(wxEVT_BUTTON, kOverwriteButton);
        dialog.FindWindow(kOverwriteButton)->GetEventHandler()->ProcessEvent(click);
        return dialog.GetReturnCode();
    });
    const auto answer = question.Ask(game);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->action, MoveEntryAction::ReplaceVariation);
    EXPECT_EQ(answer->variation, 1);
    EXPECT_FALSE(answer->remember);
    ASSERT_EQ(rows.size(), 3u) << "the line and its two variations";
    EXPECT_EQ(rows[0].rfind(L"1.", 0), 0u);
    EXPECT_NE(rows[2].find(L"c4"), std::wstring::npos);
    EXPECT_EQ(focus, kInsertButton) << "4096 was chosen last";
    EXPECT_EQ(settings.GetInt(kLastMoveActionKey, 0), 256);

    dialogs.Expect("New Move, Insert on a variation row with Always", [&](wxDialog& shown) {
        auto& dialog = dynamic_cast<CMoveActionDialog&>(shown);
        focus = dialog.GetInitialFocus();
        dialog.GetList()->SetSelection(1);
        dynamic_cast<wxCheckBox*>(dialog.FindWindow(kAlwaysCheckBox))->SetValue(true);
        wxCommandEvent click(wxEVT_BUTTON, kInsertButton);
        dialog.FindWindow(kInsertButton)->GetEventHandler()->ProcessEvent(click);
        return dialog.GetReturnCode();
    });
    const auto always = question.Ask(game);
    ASSERT_TRUE(always.has_value());
    EXPECT_EQ(focus, kOverwriteButton) << "256 was chosen last";
    EXPECT_EQ(always->action, MoveEntryAction::FollowVariation);
    EXPECT_EQ(always->variation, 0);
    EXPECT_TRUE(always->remember);

    dialogs.Expect("New Move, cancelled", wxID_CANCEL);
    EXPECT_EQ(question.Ask(game), std::nullopt);
    EXPECT_EQ(settings.GetInt(kLastMoveActionKey, 0), -1);
}

TEST_F(DialogsUiTest, OneTapClosesTheChooseLineDialogWithThatRow)
{
    CResourceChain chain;
    chain.Add(&resources::ProgramScript());
    CGame game;
    TwoVariations(game);
    auto* dialog = new CSelectLineDialog(m_frame, chain);
    CMoveLinesListBox* list = dialog->GetList();
    ASSERT_NE(list, nullptr);
    list->m_line = &game.GetCurrentLine();
    list->m_startIndex = game.GetCurrentCount();
    list->m_moveNumber = 1;
    list->FillLines();
    dialog->Show();
    ASSERT_TRUE(talvorn::testing::PumpUntil([&] { return list->IsShownOnScreen(); }));
    EXPECT_EQ(list->GetItemCount(), 3u);
    TapRow(*list, 2);
    ASSERT_TRUE(talvorn::testing::PumpUntil([&] { return !dialog->IsShown(); }));
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog->m_nSelection, 2);
    EXPECT_FALSE(dialog->m_bAlwaysMainLine);
    dialog->Destroy();
}

} // namespace

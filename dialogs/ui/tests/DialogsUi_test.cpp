// The dialogs' wx classes answered by a script: what each hands back for its
// buttons and controls.
#include "dialogs/ui/GamesTree.h"
#include "dialogs/ui/PlayDialogsWx.h"
#include "dialogs/ui/PromotionDialog.h"

#include "dialogs/tests/FakeGameDatabase.h"

#include "core/chess/ChessMove.h"
#include "core/chess/MoveLine.h"
#include "core/chess/MoveNode.h"
#include "platform/ui/testing/GuiTest.h"
#include "platform/ui/testing/ScriptedDialogs.h"

#include <wx/choicdlg.h>
#include <wx/frame.h>
#include <wx/richmsgdlg.h>

#include <gtest/gtest.h>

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

TEST_F(DialogsUiTest, PromotionDialogGivesTheChosenPieceOfTheColourOrNothing)
{
    CPromotionDialog prompt(m_frame);
    CScriptedDialogs dialogs;
    int preselected = -1;
    dialogs.Expect("the promotion choice", [&](wxDialog& dialog) {
        auto& choice = dynamic_cast<wxSingleChoiceDialog&>(dialog);
        preselected = choice.GetSelection();
        choice.SetSelection(1);
        return static_cast<int>(wxID_OK);
    });
    dialogs.Expect("the promotion choice, cancelled", wxID_CANCEL);
    EXPECT_EQ(prompt.AskPromotionPiece(1), std::optional<int>(kRook | kBlack));
    EXPECT_EQ(preselected, 0) << "the queen comes preselected";
    EXPECT_EQ(prompt.AskPromotionPiece(0), std::nullopt);
}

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

TEST_F(DialogsUiTest, GamesTreeSendsGamesAndAGroupsDoubleTapItsFirstGame)
{
    talvorn::testing::CFakeGameDatabase database({{L"Anna", L"Bert"}, {L"Anna", L"Dora"}, {L"Carl", L"?"}});
    auto* tree = new CGamesTree(m_frame, 700, &database, wxPoint(0, 0), wxSize(200, 200));
    m_frame->SetClientSize(200, 200);
    m_frame->Show();
    std::vector<int> selected;
    std::vector<int> activated;
    m_frame->Bind(EVT_GAMES_TREE_SELECTED, [&](wxCommandEvent& event) { selected.push_back(event.GetInt()); });
    m_frame->Bind(EVT_GAMES_TREE_ACTIVATED, [&](wxCommandEvent& event) { activated.push_back(event.GetInt()); });
    wxTreeItemIdValue cookie;
    const wxTreeItemId anna = tree->GetFirstChild(tree->GetRootItem(), cookie);
    const wxTreeItemId carl = tree->GetNextChild(tree->GetRootItem(), cookie);
    ASSERT_EQ(tree->GetChildrenCount(anna, false), 2u);
    EXPECT_TRUE(tree->IsExpanded(anna));
    EXPECT_EQ(tree->GetChildrenCount(carl, false), 0u);
    EXPECT_EQ(tree->GetItemGame(anna), -1);
    EXPECT_EQ(tree->GetItemGame(carl), 2);
    const auto doubleTap = [&](const wxTreeItemId& item) {
        wxRect rect;
        ASSERT_TRUE(tree->GetBoundingRect(item, rect, true));
        wxMouseEvent tap(wxEVT_LEFT_DCLICK);
        tap.SetPosition(rect.GetPosition() + wxPoint(2, rect.height / 2));
        tap.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(tap);
    };
    talvorn::testing::PumpPending();
    doubleTap(anna);
    wxTreeItemIdValue childCookie;
    tree->GetFirstChild(anna, childCookie);
    doubleTap(tree->GetNextChild(anna, childCookie));
    EXPECT_EQ(activated, (std::vector<int>{0, 1})); // a group that only groups gives its first game, not -1
    tree->SelectItem(carl);
    talvorn::testing::PumpPending();
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.back(), 2);
}

TEST_F(DialogsUiTest, GamesTreeReportsAnUnreadableHeaderOnceAndKeepsTheGamesRead)
{
    talvorn::testing::CFakeGameDatabase database({{L"A", L"B"}, {L"C", L"D"}, {L"E", L"F"}, {L"G", L"H"}}, 3);
    std::vector<std::wstring> reports;
    auto* tree = new CGamesTree(m_frame, 700);
    tree->SetErrorReporter([&](const std::wstring& message) { reports.push_back(message); });
    tree->SetDatabase(&database);
    tree->Fill();
    EXPECT_EQ(reports, std::vector<std::wstring>{L"Game 3 is damaged."});
    EXPECT_EQ(tree->GetChildrenCount(tree->GetRootItem(), false), 3u);
    talvorn::testing::CFakeGameDatabase empty({});
    tree->SetDatabase(&empty);
    tree->Fill();
    EXPECT_EQ(tree->GetCount(), 0u);
    EXPECT_EQ(reports.size(), 1u);
}

} // namespace

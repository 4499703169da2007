// The dialogs' wx classes answered by a script: what each hands back for its
// buttons and controls; the data sheets and dialogs on the program's own
// templates and texts.
#include "dialogs/ui/AboutDialog.h"
#include "dialogs/ui/CommentsSheet.h"
#include "dialogs/ui/DBDialog.h"
#include "dialogs/ui/DBFilterSheet.h"
#include "dialogs/GamesListColumns.h"
#include "dialogs/ui/EventDataDialog.h"
#include "dialogs/ui/GameDataSheet.h"
#include "dialogs/ui/GamesTree.h"
#include "dialogs/ui/GenericTutorDialog.h"
#include "dialogs/ui/HintDialog.h"
#include "dialogs/ui/SelectTrainingDialog.h"
#include "dialogs/ui/TrainingStatisticsDialog.h"
#include "dialogs/ui/PlayDialogsWx.h"
#include "dialogs/ui/TutorDialog.h"
#include "dialogs/ui/MoveActionDialog.h"
#include "dialogs/ui/MoveSelectionDialog.h"
#include "dialogs/ui/SelectLineDialog.h"
#include "dialogs/ui/TeamDataDialog.h"
#include "dialogs/SheetActivePage.h"
#include "views/ui/FigurineRichEdit.h"
#include "widgets/ui/GlyphCombo.h"
#include "widgets/ui/SortHeaderCtrl.h"

#include "dialogs/tests/CountingGameDatabase.h"
#include "dialogs/tests/FakeGameDatabase.h"
#include "engineplay/AIGameController.h"
#include "engineplay/TrainingStats.h"
#include "engineplay/tests/FakeEngineDriver.h"
#include "engineplay/tests/PlayFakes.h"

#include "core/binary/TrainingQuestion.h"
#include "core/chess/ChessMove.h"
#include "core/chess/CoordinateMove.h"
#include "core/chess/Game.h"
#include "dialogs/MoveActionForm.h"
#include "core/chess/MoveLine.h"
#include "core/chess/MoveNode.h"
#include "core/chess/NagText.h"
#include "databases/FileFormats.h"
#include "databases/GameDatabase.h"
#include "databases/native/NativeGameDatabase.h"
#include "core/util/ProgressJob.h"
#include "widgets/ui/ContextMenu.h"
#include "widgets/ui/DialogHeader.h"
#include "widgets/ui/ReadableColour.h"
#include "widgets/ui/SheetPropertyPage.h"
#include "widgets/ui/FileDialogEx.h"
#include "platform/CommandTable.h"
#include "platform/Utf8.h"
#include "platform/ui/testing/GuiTest.h"
#include "platform/ui/testing/ScriptedDialogs.h"

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/richmsgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include "ProgramScriptResources.h"
#include "views/ui/GraphBar.h"
#include "widgets/ui/AutoBoldButton.h"

#include <filesystem>
#include <map>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace dialogs_ui_test {

using namespace talvorn;
using talvorn::testing::CScriptedDialogs;

namespace {

// Gives each test a frame of its own as the parent for dialogs, lists and trees. The frame starts
// hidden: tests that need real item rectangles or on-screen controls show it, while the dialog
// scripts run over the hidden one. Lists and trees created with plain new belong to this frame, so
// wx deletes them with it unless a test destroys them earlier.
class DialogsUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must stand before the first window is made. googletest runs TearDown even after a SetUp
        // that ended early, so m_frame starts as nullptr and is tested there before Destroy.
        TALVORN_REQUIRE_GUI();
        m_frame = new wxFrame(nullptr, wxID_ANY, "dialogs");
    }
    void TearDown() override
    {
        if (m_frame != nullptr) m_frame->Destroy();
        // Destroy on a top-level wx window queues the deletion instead of doing it at once.
        // Pumping the pending events here lets the frame and its children go before the next test
        // makes its own.
        talvorn::testing::PumpPending();
    }
    wxFrame* m_frame = nullptr;
};

// Declared ahead because the first tests use it and the definition comes further down, in a
// reopened unnamed namespace. Within one translation unit the reopened namespace is the same one,
// so both names mean one function.
const CResourceChain& ProgramTexts();

// Presses a button of the dialog as a click would.
void Press(wxWindow& dialog, int id)
{
    // The button is looked up to prove that it exists and to name it as the event's source, but
    // the event goes to the dialog's own handler. That suits buttons the dialog handles itself;
    // for a control on a sheet's page, Click sends the event through the control instead. The
    // ASSERT leaves Press, not the calling script, so the script goes on after a missing button.
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    dialog.GetEventHandler()->ProcessEvent(event);
}

// Runs the remark four times, pairing each button with each state of the box. The two parts of the
// answer are thus shown to be independent: the button decides takeBack, the box decides
// coachWatching, and Cancel reports the box as faithfully as OK does.
TEST_F(DialogsUiTest, CoachRemarkTellsTheButtonAndTheBoxWhicheverButtonClosedIt)
{
    CWxPlayDialogs prompt(m_frame, ProgramTexts());
    CGame game;
    ChessMove move;
    ASSERT_TRUE(ParseCoordinateMove("g1f3", move));
    game.EnterMove(move);
    const struct {
        int button;
        bool watching;
    } cases[] = {{wxID_OK, true}, {wxID_OK, false}, {wxID_CANCEL, false}, {wxID_CANCEL, true}};
    for (const auto& c : cases) {
        CScriptedDialogs dialogs;
        // The script runs while AskCoachRemark is showing the dialog, and what it returns stands
        // for the modal result. The return type is spelled out because one path returns an
        // enumerator and the other an int, which a lambda cannot deduce to one type.
        dialogs.Expect("the coach's remark", [&](wxDialog& dialog) -> int {
            auto* box = dynamic_cast<wxCheckBox*>(dialog.FindWindow(kCoachWatchingCheckBox));
            auto* text = dynamic_cast<wxStaticText*>(dialog.FindWindow(kTutorTextStatic));
            EXPECT_NE(text, nullptr);
            if (text != nullptr) {
                EXPECT_EQ(text->GetLabel(), "Your last move 3.Nf3 is bad!");
            }
            EXPECT_EQ(dialog.GetTitle(), "Coach");
            // Without the box there is nothing to set, so the script leaves before using the null
            // pointer; the failed checks on the answer then tell the rest.
            if (box == nullptr) return wxID_NONE;
            EXPECT_TRUE(box->GetValue()) << "the box comes in checked";
            box->SetValue(c.watching);
            // The press lets the dialog's handler set the return code, and the script hands that
            // code on. Returning c.button directly would pass even if the handler did nothing.
            Press(dialog, c.button);
            return dialog.GetReturnCode();
        });
        // The 5 counts half-moves from 1: 1 and 2 make up move 1, 3 and 4 move 2, so 5 is White's
        // third move and the text reads "3.Nf3", although the game holds just this one move. An
        // answer is expected for Cancel as well, so an empty optional does not mean "Cancel" here.
        const std::optional<CCoachRemarkAnswer> answer = prompt.AskCoachRemark(game.GetMainLine()[0], 5);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->takeBack, c.button == wxID_OK) << c.button;
        EXPECT_EQ(answer->coachWatching, c.watching) << c.button;
    }
}

TEST_F(DialogsUiTest, CoachRemarkDropsKeysQueuedBeforeItCameUp)
{
    CGame game;
    ChessMove move;
    ASSERT_TRUE(ParseCoordinateMove("e2e4", move));
    game.EnterMove(move);
    // Built directly instead of through CWxPlayDialogs, so that it can be shown without a modal
    // loop and the test decides when pending events run.
    CTutorDialog dialog(m_frame, game.GetMainLine()[0], 1, ProgramTexts());
    int pressed = 0;
    // Counts button events on their way through. Skip passes them on to the dialog's own handlers,
    // so counting leaves its behaviour as it is.
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        ++pressed;
        event.Skip();
    });
    // Answers whether the key would go on to the focused control: either no handler took it, or
    // one took it and called Skip. A handler that takes the key without Skip has swallowed it,
    // which gives false.
    const auto space = [&] {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_SPACE;
        key.SetEventObject(&dialog);
        return !dialog.GetEventHandler()->ProcessEvent(key) || key.GetSkipped();
    };
    dialog.Show();
    // Show alone does not open the dialog to keys; that happens once the pending events have run.
    // A key already waiting in the queue is handled before that point and is dropped, so a Space
    // meant for the board cannot answer the remark unread.
    EXPECT_FALSE(dialog.AcceptsKeys());
    EXPECT_FALSE(space()) << "a Space queued before the dialog was shown is dropped";
    talvorn::testing::PumpPending();
    EXPECT_TRUE(dialog.AcceptsKeys());
    EXPECT_TRUE(space()) << "keys pressed once it is up reach its buttons";
    EXPECT_EQ(pressed, 0);
    dialog.Hide();
}

// Takes one dialog class through three requests: a wrong move with hints, a wrong move with a
// solution command, and a choice question. The request keeps a pointer to the question, so the
// changes made to the question between the calls are seen by the next one without setting the
// pointer again.
TEST_F(DialogsUiTest, TacticsDialogShowsHintsAndTheSolutionAndHandsBackTheLevel)
{
    CWxPlayDialogs prompt(m_frame, ProgramTexts());
    CTrainingQuestion question;
    question.m_firstHint = CTrainingText(L"Look at f7");
    question.m_secondHint = CTrainingText(L"The bishop helps");
    CTacticsDialogRequest request;
    request.question = &question;
    // Two score entries, which the result bar must show as exactly two segments.
    request.score = {{2, 0xFF00, 0}, {3, 0xFF, 0xFFFFFF}};

    CScriptedDialogs dialogs;
    dialogs.Expect("wrong move, two hints", [&](wxDialog& dialog) {
        auto& tactics = dynamic_cast<CTacticsTrainingDialog&>(dialog);
        EXPECT_EQ(tactics.GetText(), L"Wrong Move");
        EXPECT_EQ(tactics.GetButton(1)->GetLabel(), "Hint");
        EXPECT_EQ(tactics.GetResultBar()->Segments().size(), 2u);
        // The second button steps through the hints: the first press shows hint one, the second
        // press hint two. Events are pumped after each press so that the dialog has settled before
        // the next press or the reading of its text.
        for (int press = 0; press < 2; ++press) {
            Press(dialog, kTutorSecondButton);
            talvorn::testing::PumpPending();
        }
        EXPECT_EQ(tactics.GetText(), L"The bishop helps");
        Press(dialog, kTutorFirstButton);
        return dialog.GetReturnCode();
    });
    // Passed by reference and written by the dialog: it comes back as the number of hints seen,
    // here 2. The later calls pass the same variable on, so they start from that count.
    int hintLevel = 0;
    std::optional<CTacticsAnswer> answer = prompt.AskTactics(request, hintLevel);
    ASSERT_TRUE(answer.has_value());
    // Closing with the first button gives an answer without a command, as the request carried
    // none. That differs from no answer at all, which is an empty outer optional.
    EXPECT_EQ(answer->command, std::nullopt);
    EXPECT_EQ(hintLevel, 2);

    // A wrong move ends with "Solution"; a choice question shows it instead.
    request.command = kSolutionCommand;
    // With a command in the request the first button carries its name, and pressing it ends the
    // dialog at once and returns the command to the caller, which carries it out.
    dialogs.Expect("wrong move, solution", [&](wxDialog& dialog) {
        auto& tactics = dynamic_cast<CTacticsTrainingDialog&>(dialog);
        EXPECT_EQ(tactics.GetButton(0)->GetLabel(), "Solution");
        Press(dialog, kTutorFirstButton);
        return dialog.GetReturnCode();
    });
    answer = prompt.AskTactics(request, hintLevel);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->command, kSolutionCommand);

    // The request still holds the solution command, yet for a choice question the dialog handles
    // it itself. The first press puts the answer's text in place and turns the button into "OK";
    // the second press closes. The answer therefore comes back without a command.
    question.m_kind = TrainingChoiceQuestion;
    question.AddAnswer(ChessMove(), L"The knight forks", 3);
    dialogs.Expect("wrong choice, solution shown", [&](wxDialog& dialog) {
        auto& tactics = dynamic_cast<CTacticsTrainingDialog&>(dialog);
        EXPECT_EQ(tactics.GetText(), L"Wrong Choice");
        Press(dialog, kTutorFirstButton);
        talvorn::testing::PumpPending();
        EXPECT_EQ(tactics.GetText(), L"The knight forks");
        EXPECT_EQ(tactics.GetButton(0)->GetLabel(), "OK");
        Press(dialog, kTutorFirstButton);
        return dialog.GetReturnCode();
    });
    answer = prompt.AskTactics(request, hintLevel);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->command, std::nullopt);
}

// Help > Give Hint opens the box on the first hint: that hint is seen, and
// handed back however the box is closed.
TEST_F(DialogsUiTest, TacticsDialogHandsBackTheHintSeenHoweverItCloses)
{
    CWxPlayDialogs prompt(m_frame, ProgramTexts());
    CTrainingQuestion question;
    question.m_firstHint = CTrainingText(L"Look at the back rank");
    CTacticsDialogRequest request;
    request.question = &question;
    // An index, so 0 opens on the first hint, while hintLevel counts the hints seen. That is why
    // the level is expected to be 1 after each way of closing.
    request.openHint = 0;
    const struct {
        const char* name;
        std::function<void(wxDialog&)> close;
        // Whether closing this way counts as an answer. Escape and the close button give an empty
        // optional, and the level must come back regardless, since it is handed over by reference
        // and not inside the answer.
        bool answered;
    } ways[] = {
        {"OK", [](wxDialog& dialog) { Press(dialog, kTutorFirstButton); }, true},
        {"Escape",
         [](wxDialog& dialog) {
             // Sent as wxEVT_CHAR_HOOK, the event in which a wx dialog sees Escape before its
             // controls do.
             wxKeyEvent escape(wxEVT_CHAR_HOOK);
             escape.m_keyCode = WXK_ESCAPE;
             escape.SetEventObject(&dialog);
             dialog.GetEventHandler()->ProcessEvent(escape);
         },
         false},
        {"close button", [](wxDialog& dialog) { dialog.Close(); }, false},
    };
    CScriptedDialogs dialogs;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        dialogs.Expect(way.name, [&](wxDialog& dialog) {
            EXPECT_EQ(dynamic_cast<CTacticsTrainingDialog&>(dialog).GetText(), L"Look at the back rank");
            way.close(dialog);
            return dialog.GetReturnCode();
        });
        int hintLevel = 0;
        EXPECT_EQ(prompt.AskTactics(request, hintLevel).has_value(), way.answered);
        EXPECT_EQ(hintLevel, 1);
    }
}

// Asks the same question twice, once per button, with a fresh script each time. The bool must be
// true for the first button alone, so exchanging the two buttons or ignoring the return code would
// fail one of the rounds.
TEST_F(DialogsUiTest, TrainingResultAsksYesOrNoOverItsScore)
{
    CWxPlayDialogs prompt(m_frame, ProgramTexts());
    for (const int button : {kTutorFirstButton, kTutorSecondButton}) {
        CScriptedDialogs dialogs;
        dialogs.Expect("the result", [&](wxDialog& dialog) {
            auto& tutor = dynamic_cast<CGenericTutorDialog&>(dialog);
            EXPECT_EQ(tutor.GetText(), L"Problem solved.");
            EXPECT_EQ(tutor.GetButton(0)->GetLabel(), "Yes");
            EXPECT_EQ(tutor.GetButton(1)->GetLabel(), "No");
            EXPECT_EQ(tutor.GetResultBar()->Segments().size(), 1u);
            Press(dialog, button);
            return dialog.GetReturnCode();
        });
        EXPECT_EQ(prompt.AskTrainingResult(L"Problem solved.", {{3, 0, 0}}), button == kTutorFirstButton);
    }
}

TEST_F(DialogsUiTest, GamesTreeSendsGamesAndAGroupsDoubleTapItsFirstGame)
{
    // A game's number is its place in this list. The first two games share a White name and form a
    // group with two children; the third has "?" for Black and becomes a single row that stands
    // for game 2 itself.
    talvorn::testing::CFakeGameDatabase database({{L"Anna", L"Bert"}, {L"Anna", L"Dora"}, {L"Carl", L"?"}});
    auto* tree = new CGamesTree(m_frame, 700, &database, wxPoint(0, 0), wxSize(200, 200));
    m_frame->SetClientSize(200, 200);
    m_frame->Show();
    std::vector<int> selected;
    std::vector<int> activated;
    // Bound on the frame, not on the tree: the tree's events are command events, which climb to
    // the parent, and that is how a dialog around the tree receives them.
    m_frame->Bind(EVT_GAMES_TREE_SELECTED, [&](wxCommandEvent& event) { selected.push_back(event.GetInt()); });
    m_frame->Bind(EVT_GAMES_TREE_ACTIVATED, [&](wxCommandEvent& event) { activated.push_back(event.GetInt()); });
    wxTreeItemIdValue cookie;
    const wxTreeItemId anna = tree->GetFirstChild(tree->GetRootItem(), cookie);
    const wxTreeItemId carl = tree->GetNextChild(tree->GetRootItem(), cookie);
    ASSERT_EQ(tree->GetChildrenCount(anna, false), 2u);
    EXPECT_TRUE(tree->IsExpanded(anna));
    EXPECT_EQ(tree->GetChildrenCount(carl, false), 0u);
    // A row that only groups has no game of its own, hence -1, while the row without children
    // gives its game's number.
    EXPECT_EQ(tree->GetItemGame(anna), -1);
    EXPECT_EQ(tree->GetItemGame(carl), 2);
    // Taps inside the text of a row, two pixels from its left edge and at half its height.
    // GetBoundingRect fails for a row that is not visible, which is why the frame is shown and the
    // group must be expanded. The wx mouse event goes straight to the tree, since mouse events do
    // not climb to parents.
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
    // The cookie was moved on by GetFirstChild, so GetNextChild gives the second child, game 1.
    // Together with the tap on the group, which stands for its first game 0, this makes the
    // expected list {0, 1}.
    doubleTap(tree->GetNextChild(anna, childCookie));
    EXPECT_EQ(activated, (std::vector<int>{0, 1})); // a group that only groups gives its first game, not -1
    tree->SelectItem(carl);
    talvorn::testing::PumpPending();
    ASSERT_FALSE(selected.empty());
    // The last event is compared rather than the whole list, because the taps before may have
    // changed the selection as well.
    EXPECT_EQ(selected.back(), 2);
}

// The names are broken to the width the tree is shown at. A window passes
// through a size of a few pixels (4 x 26) before the window manager sizes it:
// no name is broken after every letter for it; names broken for a narrower
// tree are joined again when it grows, and the rows below move up under them.
TEST_F(DialogsUiTest, GamesTreeBreaksItsNamesAtTheWidthItIsDrawnAt)
{
    talvorn::testing::CFakeGameDatabase database({{L"Alekhine Defense", L"B02 Alekhine Defense"},
                                                  {L"Alekhine Defense", L"B02 Brooklyn Variation"},
                                                  {L"Caro-Kann Defense", L"B12 Advance Variation"}});
    m_frame->SetClientSize(300, 300);
    auto* tree = new CGamesTree(m_frame, 700, &database, wxPoint(0, 0), wxSize(300, 300));
    m_frame->Show();
    talvorn::testing::PumpPending();
    // Collects the rows in the order they are displayed, a group followed by its games, with a
    // cookie of its own for each level so that the inner walk does not disturb the outer one. Two
    // groups, one with two games and one with one, make five rows.
    std::vector<wxTreeItemId> rows;
    wxTreeItemIdValue groups;
    for (wxTreeItemId group = tree->GetFirstChild(tree->GetRootItem(), groups); group.IsOk();
         group = tree->GetNextChild(tree->GetRootItem(), groups)) {
        rows.push_back(group);
        wxTreeItemIdValue games;
        for (wxTreeItemId game = tree->GetFirstChild(group, games); game.IsOk();
             game = tree->GetNextChild(group, games))
            rows.push_back(game);
    }
    ASSERT_EQ(rows.size(), 5u);
    // A broken name shows as a line feed in the item's text, so counting the rows that contain one
    // tells how many names are wrapped at the present width.
    const auto brokenRows = [&] {
        int broken = 0;
        for (const wxTreeItemId& row : rows)
            if (tree->GetItemText(row).Contains("\n")) ++broken;
        return broken;
    };
    EXPECT_EQ(brokenRows(), 0);
    // Each row right under the one above, as tall as its lines.
    const auto expectRowsStacked = [&](const char* when) {
        // GetBottom is the last pixel inside the rectangle, so a row that touches the one above
        // starts one below it: a row at y 0 with height 20 has its bottom at 19, and the next must
        // start at 20. A gap or an overlap means that the heights were not measured again after
        // the wrapping changed.
        for (size_t i = 1; i < rows.size(); ++i) {
            wxRect above, row;
            ASSERT_TRUE(tree->GetBoundingRect(rows[i - 1], above, true));
            ASSERT_TRUE(tree->GetBoundingRect(rows[i], row, true));
            EXPECT_EQ(row.y, above.GetBottom() + 1) << when << ": " << tree->GetItemText(rows[i]);
        }
    };

    // The passing size: no room right of any indent.
    tree->SetSize(2, 300);
    talvorn::testing::PumpPending();
    EXPECT_EQ(brokenRows(), 0) << "broken after every letter for a passing size";

    // Measured narrow, then wide: every name on one line again, the rows
    // under each other.
    tree->SetSize(60, 300);
    talvorn::testing::PumpPending();
    // At 60 pixels every one of the five names needs more than one line. This makes the return to
    // zero at the wide size below a real check: the breaks have to be taken out, not just never
    // put in.
    EXPECT_EQ(brokenRows(), 5);
    expectRowsStacked("narrow");
    tree->SetSize(300, 300);
    talvorn::testing::PumpPending();
    EXPECT_EQ(brokenRows(), 0);
    expectRowsStacked("wide");
}

TEST_F(DialogsUiTest, GamesTreeReportsAnUnreadableHeaderOnceAndKeepsTheGamesRead)
{
    // The second argument makes one of the four headers unreadable. The reading has to go past it:
    // three rows are left, and the one report names the game.
    talvorn::testing::CFakeGameDatabase database({{L"A", L"B"}, {L"C", L"D"}, {L"E", L"F"}, {L"G", L"H"}}, 3);
    std::vector<std::wstring> reports;
    auto* tree = new CGamesTree(m_frame, 700);
    // Set before the database and before Fill, because Fill is what reads the headers and reports
    // the failure.
    tree->SetErrorReporter([&](const std::wstring& message) { reports.push_back(message); });
    tree->SetDatabase(&database);
    tree->Fill();
    EXPECT_EQ(reports, std::vector<std::wstring>{L"Game 3 is damaged."});
    EXPECT_EQ(tree->GetChildrenCount(tree->GetRootItem(), false), 3u);
    talvorn::testing::CFakeGameDatabase empty({});
    tree->SetDatabase(&empty);
    // Filling again from an empty database must remove the old rows and report nothing new, so the
    // number of reports stays at one.
    tree->Fill();
    EXPECT_EQ(tree->GetCount(), 0u);
    EXPECT_EQ(reports.size(), 1u);
}

} // namespace

namespace {

// The static's initialiser runs once in the process, so the script's resources enter the
// program-wide chain a single time however many tests ask. The chain is shared and outlives the
// tests, so returning a reference to it is enough.
const CResourceChain& ProgramTexts()
{
    // The string table is read through the program's chain.
    static const bool added = (CResourceChain::Program().Add(&resources::ProgramScript()), true);
    (void)added;
    // Runs on each call, after the resources are in the chain.
    RegisterNagStrings();
    return CResourceChain::Program();
}

// Writes to a plain edit or to the edit part of a combo box, whichever carries the id, so the
// tests need not know which control a page uses. SetValue sends the text event that typing would,
// so handlers that follow the text react. An id that is neither fails the test without stopping
// it.
void SetText(wxWindow& parent, int id, const wxString& text)
{
    if (auto* edit = dynamic_cast<wxTextCtrl*>(parent.FindWindow(id)))
        edit->SetValue(text);
    else if (auto* combo = dynamic_cast<wxComboBox*>(parent.FindWindow(id)))
        combo->SetValue(text);
    else
        ADD_FAILURE() << "no edit " << id;
}

// Counterpart of SetText. A missing control records a failure besides returning an empty text, so
// that a check for "" cannot pass just because the field is not there.
wxString TextAt(wxWindow& parent, int id)
{
    if (auto* edit = dynamic_cast<wxTextCtrl*>(parent.FindWindow(id))) return edit->GetValue();
    if (auto* combo = dynamic_cast<wxComboBox*>(parent.FindWindow(id))) return combo->GetValue();
    ADD_FAILURE() << "no edit " << id;
    return {};
}

// Returns a reference, which cannot be null, so a missing list is reported by throwing. The
// message carries the id, since the call site shows a bare number.
wxComboBox& ListAt(wxWindow& parent, int id)
{
    auto* list = dynamic_cast<wxComboBox*>(parent.FindWindow(id));
    if (list == nullptr) throw std::runtime_error("no list " + std::to_string(id));
    return *list;
}

// Sends the event to the control itself. A wxCommandEvent then climbs to the parent, so the page
// that holds the button handles it as it would a real click. The id must exist on the parent.
void Click(wxWindow& parent, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(parent.FindWindow(id));
    parent.FindWindow(id)->GetEventHandler()->ProcessEvent(click);
}

// The OK of a scripted dialog: what its OK button does before it ends.
int ConfirmDialog(wxDialog& dialog)
{
    // A virtual call, so it runs the derived dialog's own transfer from its controls to its data.
    // The script has to do this itself because it returns wxID_OK directly and no OK button is
    // pressed.
    static_cast<wxWindow&>(dialog).TransferDataFromWindow();
    return wxID_OK;
}

// Drives a sheet that opens further dialogs from its pages. The four scripts are registered in the
// order in which the dialogs come up: the sheet first, then the three that the clicks inside the
// sheet's script raise while it is still running. Moving a Click or an Expect therefore means
// moving its partner.
TEST_F(DialogsUiTest, GameDataSheetEditsTheHeaderWithItsTournamentAndTeamDialogs)
{
    const CResourceChain& chain = ProgramTexts();
    CSettingsStore settings;
    // A page number beyond the sheet's pages, as a settings store might hold. It must lead to the
    // first page, not to a failed page change.
    settings.SetInt(kGameDataSheetPageKey, 5);
    CGameHeader header;
    header.m_white = L"Kasparov, G";
    header.m_black = L"Topalov, V";
    // Two lists share this number: 0x25 shows as "Team Tournament" and "Blitz". Choosing "Rapid"
    // alone gives 0x45, so the low digit 5 stays with the kind of tournament and the high digit
    // goes from 2 to 4.
    header.m_event.m_type = 0x25;
    // No script touches this value. It has to come back as 77, which shows that the tournament
    // dialog edits a copy of the event and does not build a new one.
    header.m_event.m_extraWord = 77;
    header.m_whiteElo = 0;
    // A number for which the nation list has no entry. The list must then show no selection
    // instead of picking some row.
    header.m_blackTeam.m_nation = 260;
    header.m_eco = L"B07";

    CScriptedDialogs dialogs;
    dialogs.Expect("the game data sheet", [&](wxDialog& dialog) {
        auto& sheet = dynamic_cast<CGameDataSheet&>(dialog);
        EXPECT_EQ(sheet.GetActiveIndex(), 0) << "a stored page 5 opens the first page";
        CGameDataPage& game = sheet.GamePage();
        EXPECT_EQ(TextAt(game, 1004), "Kasparov, G");
        EXPECT_EQ(ListAt(game, 1010).GetStringSelection(), "*");
        EXPECT_EQ(ListAt(game, 1005).GetCount(), 2u) << "both players in each list";
        SetText(game, 1004, "Carlsen, M");
        ListAt(game, 1010).SetSelection(1); // "1/2"
        SetText(game, 1011, "Typed Open");
        // The first click meets the script that cancels, the second the one that edits. What was
        // typed in the page's own field must survive the first and be shown in the dialog opened
        // by the second.
        Click(game, 701); // cancelled
        EXPECT_EQ(TextAt(game, 1011), "Typed Open") << "cancelling the tournament dialog keeps what was typed";
        Click(game, 701);

        EXPECT_TRUE(sheet.SetActivePage(1));
        CAddGameDataPage& extended = sheet.ExtendedPage();
        // An Elo of 0 stands for "unknown" in the field, so it appears empty instead of as "0".
        EXPECT_EQ(TextAt(extended, 1174), "") << "Elo 0 shows empty";
        SetText(extended, 1175, "2750");
        SetText(extended, 1009, "B99x");
        Click(extended, 724);
        // Moves what the pages show into the sheet's header, as the OK button would. Without it
        // the script's wxID_OK would end the sheet with the last edits still in the controls.
        EXPECT_TRUE(sheet.ApplyPages());
        return static_cast<int>(wxID_OK);
    });
    dialogs.Expect("the tournament dialog, cancelled", wxID_CANCEL);
    dialogs.Expect("the tournament dialog", [](wxDialog& dialog) {
        auto& event = dynamic_cast<CEventDataDialog&>(dialog);
        EXPECT_EQ(TextAt(event, 1011), "Typed Open") << "the page stored its text before";
        EXPECT_EQ(ListAt(event, 703).GetStringSelection(), "Team Tournament");
        EXPECT_EQ(ListAt(event, 705).GetStringSelection(), "Blitz");
        SetText(event, 1011, "Linares");
        SetText(event, 707, "14");
        ListAt(event, 705).SetSelection(1); // "Rapid"
        return ConfirmDialog(dialog);
    });
    // The list is sorted by code, while the header keeps a nation's own number: choosing "GBR"
    // stores 247, which is not its place in the list. Row 0 is an empty entry, so the first code
    // is at row 1.
    dialogs.Expect("the black team's dialog", [](wxDialog& dialog) {
        auto& team = dynamic_cast<CTeamDataDialog&>(dialog);
        wxComboBox& nations = ListAt(team, 749);
        EXPECT_EQ(nations.GetCount(), 248u);
        EXPECT_EQ(nations.GetString(0), "");
        EXPECT_EQ(nations.GetString(1), "ABW") << "sorted by the codes";
        EXPECT_EQ(nations.GetSelection(), wxNOT_FOUND) << "nation 260 is no entry";
        EXPECT_EQ(TextAt(team, 744), "");
        SetText(team, 742, "Ajax");
        SetText(team, 746, "1998");
        nations.SetStringSelection("GBR");
        return ConfirmDialog(dialog);
    });
    {
        // The inner block ends the sheet's life before the stored page is read below, so the check
        // holds whether the page is written on closing or on destruction.
        CGameDataSheet sheet(m_frame, settings, header, chain);
        const std::optional<CGameHeader> edited = sheet.Ask();
        ASSERT_TRUE(edited);
        EXPECT_EQ(edited->m_white, L"Carlsen, M");
        EXPECT_EQ(edited->m_result, 1);
        EXPECT_EQ(edited->m_event.m_name, L"Linares");
        EXPECT_EQ(edited->m_event.m_rounds, 14);
        EXPECT_EQ(edited->m_event.m_type, 0x45) << "Team Tournament, Rapid";
        EXPECT_EQ(edited->m_event.m_extraWord, 77);
        EXPECT_EQ(edited->m_blackElo, 2750);
        // The text comes back just as typed, trailing "x" included; the sheet neither shortens nor
        // corrects it.
        EXPECT_EQ(edited->m_eco, L"B99x");
        // Compares the whole team at once, so the members that were not edited are proved to be
        // still 0.
        EXPECT_EQ(edited->m_blackTeam, (CGameTeamInfo{L"Ajax", 0, 1998, 0, 247}));
    }
    EXPECT_EQ(settings.GetInt(kGameDataSheetPageKey, -1), 1) << "the page left is remembered";
}

// Cancel must leave the caller's header alone even after the pages have been applied. The edit
// lands in the sheet's own copy, Ask answers with an empty optional, and the header passed in
// still holds the old name. The two smaller dialogs are then opened without the sheet and held to
// the same rule.
TEST_F(DialogsUiTest, CancelledGameDataSheetAndItsDialogsAnswerNothing)
{
    const CResourceChain& chain = ProgramTexts();
    CSettingsStore settings;
    CGameHeader header;
    header.m_white = L"Tal, M";

    CScriptedDialogs dialogs;
    dialogs.Expect("the game data sheet, typed in and cancelled", [&](wxDialog& dialog) {
        auto& sheet = dynamic_cast<CGameDataSheet&>(dialog);
        SetText(sheet.GamePage(), 1004, "Carlsen, M");
        EXPECT_TRUE(sheet.ApplyPages());
        EXPECT_EQ(sheet.Header().m_white, L"Carlsen, M") << "the sheet's own copy holds the edit";
        return static_cast<int>(wxID_CANCEL);
    });
    dialogs.Expect("the tournament dialog, cancelled", wxID_CANCEL);
    dialogs.Expect("the team dialog, cancelled", wxID_CANCEL);
    EXPECT_EQ(CGameDataSheet(m_frame, settings, header, chain).Ask(), std::nullopt);
    EXPECT_EQ(header.m_white, L"Tal, M");
    EXPECT_EQ(CEventDataDialog(m_frame, header.m_event, chain).Ask(), std::nullopt);
    EXPECT_EQ(CTeamDataDialog(m_frame, header.m_whiteTeam, chain).Ask(), std::nullopt);
}

// Builds a request for Black's move with a comment, an arrow and a symbol. Text and symbols are
// given twice, once in the annotations and once as the values the pages open with, so the two must
// be kept equal here. The hex escape ends at the space; a letter from a to f right after it would
// be read as part of the character.
CNotationSheetRequest FigurineCommentRequest()
{
    CNotationSheetRequest request;
    request.m_annotations.SetTextAfter(L"\xE001 strong", 0);
    request.m_annotations.SetArrows({ArrowItem{}});
    request.m_annotations.SetSymbols(0, 1, 0);
    request.m_textAfter = L"\xE001 strong";
    request.m_symbols = {0, 1, 0};
    request.m_blackMove = true;
    request.m_page = NotationSheetPage::TextAfter;
    return request;
}

// Asks the sheet about the command with an update message and a probe in place of a real button.
// The sheet's handler sets the state on the probe, so the test reads the rule itself, without
// needing a toolbar that has been refreshed.
bool RemoveEnabled(CCommentsSheet& sheet)
{
    CCmdUIProbe probe(ID_REMOVE_MOVE_ANNOTATION);
    sheet.OnCmdMsg(ID_REMOVE_MOVE_ANNOTATION, CN_UPDATE_COMMAND_UI, &probe);
    return probe.m_enabled;
}

// Edits a symbol and the medals and leaves the comment alone. The result must then differ from the
// request in just those two, with the arrow and the special character in the comment intact.
TEST_F(DialogsUiTest, CommentsSheetStoresSymbolsBySideAndKeepsAnUneditedFigurineComment)
{
    const CResourceChain& chain = ProgramTexts();
    CSettingsStore settings;
    CCommentsSheetPrompt prompt(m_frame, settings, chain);
    CScriptedDialogs dialogs;
    dialogs.Expect("the annotation sheet", [](wxDialog& dialog) {
        auto& sheet = dynamic_cast<CCommentsSheet&>(dialog);
        EXPECT_EQ(sheet.GetTitle(), "Talvorn");
        EXPECT_EQ(sheet.GetActiveIndex(), kPostCommentPageIndex);
        CPostCommentPage& post = sheet.PostPage();
        EXPECT_EQ(dynamic_cast<CFigurineRichEdit&>(*post.FindWindow(1111)).GetCommentText(), L"\xE001 strong");
        auto& move = dynamic_cast<CGlyphCombo&>(*post.FindWindow(1113));
        EXPECT_EQ(move.GetSelectedGlyph(), 1);
        // Glyphs that depend on the side come in pairs. The list offers 22, and because the
        // request says Black is moving, the stored symbol is its partner 23.
        EXPECT_TRUE(move.SelectGlyph(22));
        EXPECT_TRUE(RemoveEnabled(sheet));
        // Changing the page also decides which page is remembered: the settings hold the medals
        // page afterwards, not the comment page the sheet opened on.
        EXPECT_TRUE(sheet.SetActivePage(kMedalsPageIndex));
        sheet.MedalsPage().SetMedals(0x4);
        EXPECT_TRUE(sheet.ApplyPages());
        return static_cast<int>(wxID_OK);
    });
    const auto result = prompt.ShowSheet(FigurineCommentRequest());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->GetTextAfter(), L"\xE001 strong") << "the figurine comment is kept";
    ASSERT_TRUE(result->GetSymbols().has_value());
    EXPECT_EQ((*result->GetSymbols())[1], 23) << "22 chosen for Black's move";
    EXPECT_TRUE(result->HasArrows());
    EXPECT_EQ(result->GetMedals(), 4u);
    EXPECT_EQ(settings.GetInt(kCommentsSheetPageKey, -1), kMedalsPageIndex);
}

TEST_F(DialogsUiTest, CommentsSheetAtALineStartAndRemovingTheMoveAnnotation)
{
    const CResourceChain& chain = ProgramTexts();
    CSettingsStore settings;
    CCommentsSheetPrompt prompt(m_frame, settings, chain);
    CScriptedDialogs dialogs;
    dialogs.Expect("the annotation sheet at a line's start", [](wxDialog& dialog) {
        auto& sheet = dynamic_cast<CCommentsSheet&>(dialog);
        EXPECT_EQ(sheet.GetActiveIndex(), kPostCommentPageIndex) << "in place of the before-move page";
        CPostCommentPage& post = sheet.PostPage();
        EXPECT_FALSE(post.FindWindow(1113)->IsEnabled()) << "no move to give a symbol";
        EXPECT_TRUE(post.FindWindow(1111)->IsEnabled()) << "the comment opens the line";
        EXPECT_FALSE(RemoveEnabled(sheet)) << "nothing to remove";
        // The spaces, the line feed and the trailing blank are there to be tidied: "Opening
        // \nremarks " is stored as "Opening remarks", with runs of white space joined into one
        // space and the end trimmed.
        SetText(post, 1111, "Opening   \nremarks ");
        // Enabled as soon as text is in the field, before the pages are applied. The rule looks at
        // what the controls show, not at the annotations the sheet was opened with.
        EXPECT_TRUE(RemoveEnabled(sheet));
        EXPECT_TRUE(sheet.ApplyPages());
        return static_cast<int>(wxID_OK);
    });
    dialogs.Expect("the annotation sheet, removing", [](wxDialog& dialog) {
        auto& sheet = dynamic_cast<CCommentsSheet&>(dialog);
        EXPECT_TRUE(RemoveEnabled(sheet));
        // Clears the page's controls at once, which is why the command is disabled right after it.
        // The annotations follow with ApplyPages, and the result then lacks the comment and the
        // symbols but still has its arrow.
        EXPECT_TRUE(sheet.ExecuteCommand(ID_REMOVE_MOVE_ANNOTATION));
        EXPECT_EQ(TextAt(sheet.PostPage(), 1111), "");
        EXPECT_FALSE(RemoveEnabled(sheet));
        EXPECT_TRUE(sheet.ApplyPages());
        return static_cast<int>(wxID_OK);
    });
    CNotationSheetRequest lineStart;
    // Marks a place without a move to annotate: the symbol list is disabled, but the comment field
    // stays usable.
    lineStart.m_symbolsDisabled = true;
    const auto opened = prompt.ShowSheet(lineStart);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->GetTextAfter(), L"Opening remarks");

    const auto removed = prompt.ShowSheet(FigurineCommentRequest());
    ASSERT_TRUE(removed.has_value());
    EXPECT_FALSE(removed->HasTextAfter());
    EXPECT_FALSE(removed->HasType(AnnotationSymbols));
    EXPECT_TRUE(removed->HasArrows()) << "other annotations stay";
}

// Checks that the engine's name and its author, passed in as data, reach the dialog's text, with
// the name in quotes and the author on an indented line of its own. The credits are looked for by
// a single word, so their wording can change without touching this test.
TEST_F(DialogsUiTest, AboutDialogNamesTheEngineAndTheVersion)
{
    const CResourceChain& chain = ProgramTexts();
    CScriptedDialogs dialogs;
    dialogs.Expect("the about dialog", [](wxDialog& dialog) {
        EXPECT_EQ(dialog.GetTitle(), "Info about Talvorn 4");
        EXPECT_TRUE(TextAt(dialog, 292).StartsWith("Engine \"Quendra 13\":\n\tCorvane\n"));
        EXPECT_TRUE(TextAt(dialog, 292).Contains("wxWidgets")) << "the credits";
        EXPECT_EQ(dialog.FindWindow(290)->GetLabel(), "Talvorn 4 (ver 4.0)\nCorvane");
        return static_cast<int>(wxID_CANCEL);
    });
    CAboutDialog(m_frame, CAboutInfo{L"Quendra 13", L"Corvane", L"", L""}, chain).ShowModal();
}

} // namespace

namespace {

// Numbers the squares file by file: a1 is 0, a2 is 1, b1 is 8 and h8 is 63. For "e2" this gives 4
// * 8 + 1 = 33.
int Square(const char* name) { return (name[0] - 'a') * 8 + (name[1] - '1'); }
// Reads two squares from four characters: "e2e4" becomes 33 and 35. Text after the fourth
// character is ignored, so a promotion cannot be written this way.
ChessMove Move(const char* text) { return ChessMove(Square(text), Square(text + 2)); }

// 1.e4 with the variations 1.d4 and 1.c4, at the start.
void TwoVariations(CGame& game)
{
    // The first move becomes the main line. Each GoBack returns to the start, since a variation is
    // entered as an alternative to the move that follows the current position; the last one leaves
    // the game at the start for the caller. In the finished line d4 is variation 0 and c4
    // variation 1.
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
    // Takes the row's present rectangle, so the row must be laid out and in view. Press and
    // release go to the same point, four pixels in and at half height, because a press alone is
    // not a tap.
    const wxRect rect = list.GetItemRect(static_cast<size_t>(row));
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(rect.GetPosition() + wxPoint(4, rect.height / 2));
        event.SetEventObject(&list);
        list.GetEventHandler()->ProcessEvent(event);
    }
}

// Checks three things that hang together: the action depends on both the button and the row, the
// button pressed last gets the focus next time, and cancelling is remembered as well. The three
// questions share one settings store, so their order matters.
TEST_F(DialogsUiTest, MoveActionDialogAnswersTheButtonForTheRowAndRemembersIt)
{
    CResourceChain chain;
    chain.Add(&resources::ProgramScript());
    CSettingsStore settings;
    // The value stored for Insert, set beforehand so that the first dialog has a last choice to
    // start from. Overwrite stores 256 in its place.
    settings.SetInt(kLastMoveActionKey, 4096);
    CGame game;
    TwoVariations(game);
    CMoveActionQuestion question(m_frame, settings, chain);
    CScriptedDialogs dialogs;
    std::vector<std::wstring> rows;
    int focus = 0;
    dialogs.Expect("New Move, Overwrite on the third row", [&](wxDialog& shown) {
        auto& dialog = dynamic_cast<CMoveActionDialog&>(shown);
        // Copied out of the dialog because it is gone by the time Ask returns; the checks on the
        // rows and the focus come after that.
        rows = dialog.GetList()->GetRowTexts();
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
    // Row 0 is the main line, so a variation's index is its row less one: row 2 gives variation 1.
    // The same holds below, where row 1 gives variation 0.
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
    // The same button can mean different actions. Insert on a row that is a variation follows that
    // variation, and Overwrite on such a row, as above, replaces it.
    EXPECT_EQ(always->action, MoveEntryAction::FollowVariation);
    EXPECT_EQ(always->variation, 0);
    EXPECT_TRUE(always->remember);

    dialogs.Expect("New Move, cancelled", wxID_CANCEL);
    EXPECT_EQ(question.Ask(game), std::nullopt);
    // Cancelling overwrites the remembered choice with -1 instead of leaving Overwrite's 256 in
    // place.
    EXPECT_EQ(settings.GetInt(kLastMoveActionKey, 0), -1);
}

TEST_F(DialogsUiTest, OneTapClosesTheChooseLineDialogWithThatRow)
{
    CResourceChain chain;
    chain.Add(&resources::ProgramScript());
    CGame game;
    TwoVariations(game);
    // Made on the heap and shown without a modal loop, so the test can pump events itself and
    // watch the dialog disappear. It is therefore the test that destroys it at the end.
    auto* dialog = new CSelectLineDialog(m_frame, chain);
    CMoveLinesListBox* list = dialog->GetList();
    ASSERT_NE(list, nullptr);
    list->ShowLines({&game.GetCurrentLine(), game.GetCurrentCount(), 1});
    dialog->Show();
    // Tapping needs the row's rectangle, which is dependable once the list is on screen, so the
    // test waits for that instead of tapping right after Show.
    ASSERT_TRUE(talvorn::testing::PumpUntil([&] { return list->IsShownOnScreen(); }));
    EXPECT_EQ(list->GetItemCount(), 3u);
    TapRow(*list, 2);
    // No OK button is pressed: the tap on the row has to close the dialog. The closing may follow
    // the tap by a few events, hence the wait.
    ASSERT_TRUE(talvorn::testing::PumpUntil([&] { return !dialog->IsShown(); }));
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog->Choice().line, 2);
    EXPECT_FALSE(dialog->Choice().alwaysMainLine);
    dialog->Destroy();
}

} // namespace

namespace {

// A database that only names its players and counts how often it is asked.
class CPlayersDatabase : public CGameDatabase {
public:
    // Reports no games and gives no search result, so the player names are the one thing a sheet
    // can get from it.
    int GetGameCount() override { return 0; }
    void ReadHeader(CGameHeader&, int) override { }
    void ReadGame(CGame&, int) override { }
    int AppendGame(const CGame&) override { return 0; }
    void ReplaceGame(const CGame&, int) override { }
    void ReplaceHeader(const CGameHeader&, int) override { }
    void DeleteGame(int) override { }
    void GetPlayerNames(std::vector<std::wstring>& names) override
    {
        // One counter for players, events and sites, so a fetch of any of the three shows in the
        // total. The names are assigned, not appended, so a second fetch would not show as doubled
        // entries in a list; the counter is what reveals it.
        ++m_fetches;
        names = {L"Tal, M", L"Petrosian, T"};
    }
    void GetEventNames(std::vector<std::wstring>&) override { ++m_fetches; }
    void GetSiteNames(std::vector<std::wstring>&) override { ++m_fetches; }
    std::unique_ptr<CGameIndexList> Search(const CHeaderSearchMask&) override { return nullptr; }
    bool IsReadOnly() override { return true; }
    int64_t GetModificationTime() override { return 0; }
    bool HasCapability(int) override { return false; }
    std::wstring GetPath() override { return L"players.pgn"; }
    int m_fetches = 0;
};

// Works like RemoveEnabled: the sheet answers an update message on a probe, so the rule can be
// read from any page at any moment.
bool ClearEnabled(CDBFilterSheet& sheet)
{
    CCmdUIProbe probe(ID_CLEAR_SEARCH_MASK);
    sheet.OnCmdMsg(ID_CLEAR_SEARCH_MASK, CN_UPDATE_COMMAND_UI, &probe);
    return probe.m_enabled;
}

// SetValue on a wx check box sends no event, so this changes the state without running the click
// handlers. The ASSERT returns from this helper alone; the calling script carries on.
void SetCheck(wxWindow& parent, int id, bool on)
{
    auto* box = dynamic_cast<wxCheckBox*>(parent.FindWindow(id));
    ASSERT_NE(box, nullptr) << id;
    box->SetValue(on);
}

} // namespace

// Opens the sheet twice over one settings store. The first time it edits an ordinary database's
// mask on all three pages; the second time it shows the sheet for the online database, which takes
// over the page and the size the first one left.
TEST_F(DialogsUiTest, DBFilterSheetEditsTheMaskOnItsPagesAndFetchesNamesOnTheFirstDropDown)
{
    const CResourceChain& chain = ProgramTexts();
    CSettingsStore settings;
    CPlayersDatabase database;
    CHeaderSearchMask filter;
    filter.SetEvent(L"Candidates");
    filter.m_ratingMode = kRatingWhite;

    CScriptedDialogs dialogs;
    wxSize resized;
    dialogs.Expect("the filter sheet", [&](wxDialog& dialog) {
        auto& sheet = dynamic_cast<CDBFilterSheet&>(dialog);
        EXPECT_EQ(sheet.GetTitle(), "Talvorn 4");
        // Ten and twenty pixels over the natural size, so that the second sheet cannot match it by
        // merely opening at its default.
        resized = sheet.GetSize() + wxSize(20, 10);
        sheet.SetSize(resized);
        CDBFilterPage& game = sheet.FilterPage();
        EXPECT_EQ(TextAt(game, kFilterEvent), "Candidates");
        EXPECT_TRUE(ClearEnabled(sheet));
        // The names are fetched when a list first drops down and then shared. White, White again
        // and Black give three events but one fetch, and Black's list is filled with both names
        // even so.
        for (int id : {kFilterWhite, kFilterWhite, kFilterBlack}) {
            wxCommandEvent dropDown(wxEVT_COMBOBOX_DROPDOWN, id);
            game.FindWindow(id)->GetEventHandler()->ProcessEvent(dropDown);
        }
        EXPECT_EQ(database.m_fetches, 1) << "White twice and Black share one fetch";
        EXPECT_EQ(ListAt(game, kFilterBlack).GetCount(), 2u);
        // The blanks around the name are typed on purpose: the mask must hold "Tal, M" without
        // them, or the search would look for the spaces too.
        SetText(game, kFilterWhite, "  Tal, M ");
        SetCheck(game, kFilterIgnoreColours, true);

        EXPECT_TRUE(sheet.SetActivePage(1));
        CAddDBFilterPage& extended = sheet.ExtendedPage();
        EXPECT_EQ(ListAt(extended, kFilterRatingMode).GetStringSelection(), "White");
        EXPECT_EQ(ListAt(extended, kFilterRatingMode).GetCount(), 4u);
        EXPECT_TRUE(extended.FindWindow(kFilterEcoFrom)->IsEnabled());
        // Typed in lower case; the mask holds "B20". The filter normalises the code, unlike the
        // game data sheet, which keeps what was typed.
        SetText(extended, kFilterEcoFrom, "b20");
        SetText(extended, kFilterYearFrom, "1960");
        // The results are a set of bits. Taking the draw out leaves the bits for the two decisive
        // results, which is what the mask is compared with.
        SetCheck(extended, kFilterDraw, false);

        EXPECT_TRUE(sheet.SetActivePage(2));
        sheet.MedalsPage().SetMedals(0x6);
        // Each page: its title strip, then "Search Criteria" as a second strip.
        for (CSheetPropertyPage* page : std::initializer_list<CSheetPropertyPage*>{&game, &extended}) {
            const CDialogHeader* title = page->GetHeader();
            EXPECT_TRUE(title != nullptr && title->GetLabel() == "Filter");
            // The second strip is found by its control id, since GetHeader gives the title strip.
            // The cast to CDialogHeader also proves that it is drawn as a strip and is not a plain
            // label.
            const auto* search = dynamic_cast<CDialogHeader*>(page->FindWindow(1120));
            EXPECT_TRUE(search != nullptr && search->GetLabel() == "Search Criteria");
        }
        EXPECT_TRUE(sheet.ApplyPages());
        return static_cast<int>(wxID_OK);
    });
    {
        const std::optional<CHeaderSearchMask> mask =
            CDBFilterSheet(m_frame, settings, filter, &database, false, chain).Ask();
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->m_white, L"Tal, M");
        EXPECT_TRUE(mask->m_ignoreColours);
        // The event was set in the filter and not edited, so it has to pass through the page's
        // controls and back. It is compared in the lower-case form that the mask offers for
        // matching.
        EXPECT_EQ(mask->GetEventLower(), L"candidates");
        EXPECT_EQ(mask->m_ecoFrom, L"B20");
        EXPECT_EQ(mask->m_yearFrom, 1960);
        EXPECT_EQ(mask->m_results, kMaskBlackWins | kMaskWhiteWins);
        EXPECT_EQ(mask->m_ratingMode, kRatingWhite);
        EXPECT_EQ(mask->m_medals, 0x6);
    }
    EXPECT_EQ(settings.GetInt(kDBFilterSheetPageKey, -1), 2) << "the page left is remembered";

    // The online database: medals only, cleared by 1104; ECO, maximum and mode fixed.
    CHeaderSearchMask online;
    online.m_medals = 0x10;
    // This code and the maximum below are set although the online sheet keeps their fields
    // disabled. They show that values brought in from outside are not taken for criteria: the
    // maximum appears empty and comes back as 0.
    online.m_ecoFrom = L"A00";
    online.m_ratingMax = 2600;
    dialogs.Expect("the online filter sheet", [&](wxDialog& dialog) {
        auto& sheet = dynamic_cast<CDBFilterSheet&>(dialog);
        // The medals page, as it was the page left by the first sheet and the settings are the
        // same.
        EXPECT_EQ(sheet.GetActiveIndex(), 2);
        EXPECT_EQ(sheet.GetSize(), resized) << "the size the user left it at";
        EXPECT_TRUE(sheet.SetActivePage(1));
        CAddDBFilterPage& extended = sheet.ExtendedPage();
        for (int id : {kFilterEcoFrom, kFilterEcoTo, kFilterRatingTo, kFilterRatingMode})
            EXPECT_FALSE(extended.FindWindow(id)->IsEnabled()) << id;
        EXPECT_EQ(TextAt(extended, kFilterRatingTo), "");
        EXPECT_TRUE(sheet.SetActivePage(0));
        EXPECT_TRUE(ClearEnabled(sheet)) << "the rating maximum is no criterion here, the medals are";
        // Run while page 0 is in front. The medals, which lie on another page, must be cleared at
        // once, and after that the command has nothing left to clear and is disabled.
        EXPECT_TRUE(sheet.ExecuteCommand(ID_CLEAR_SEARCH_MASK));
        EXPECT_EQ(sheet.MedalsPage().GetMedals(), 0u);
        EXPECT_FALSE(ClearEnabled(sheet));
        EXPECT_TRUE(sheet.ApplyPages());
        return static_cast<int>(wxID_OK);
    });
    // No database to fetch names from, and the flag before the chain is now true: it is what makes
    // this the online form of the sheet.
    const std::optional<CHeaderSearchMask> cleared =
        CDBFilterSheet(m_frame, settings, online, nullptr, true, chain).Ask();
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->m_medals, 0);
    EXPECT_EQ(cleared->m_ratingMax, 0);
    EXPECT_EQ(cleared->m_ratingMode, kRatingBoth);
}

// Follows the ticks from one preset move to the final answer, by tap, by key and by command. The
// answer must list the ticked moves in the order of the legal moves.
TEST_F(DialogsUiTest, MoveSelectionDialogTicksRowsAndWaitsForAMoveBeforeOk)
{
    const CResourceChain& chain = ProgramTexts();
    CPosition position;
    position.SetStartPosition();
    const std::vector<ChessMove> legal = CMoveSelectionForm::LegalMovesOf(position);
    CScriptedDialogs dialogs;
    dialogs.Expect("the move selection", [&](wxDialog& dialog) {
        auto& selection = dynamic_cast<CMoveSelectionDialog&>(dialog);
        CMoveSelectionList* list = selection.GetList();
        // The start position has 20 legal moves, 16 by pawns and 4 by knights.
        EXPECT_EQ(list->GetItemCount(), 20);
        EXPECT_EQ(list->GetColumnWidth(0), CMoveSelectionList::ColumnWidth());
        EXPECT_TRUE(list->IsItemChecked(1)) << "the search move given is ticked";
        // a tap on row 1's box clears it
        const wxRect box = list->GetCellRect(1, 0);
        // The tick box is a square at the left end of the cell, so half the cell's height serves
        // as the offset in both directions.
        list->HandleClick(wxPoint(box.x + box.height / 2, box.y + box.height / 2), false);
        EXPECT_FALSE(list->IsItemChecked(1));
        // Items in columns without a header: a box in a later column ticks too.
        EXPECT_TRUE(list->IsListView());
        EXPECT_EQ(list->GetHeaderHeight(), 0);
        // Three columns wide and eight rows high, so the 20 moves cannot stand in one column and
        // have to go on in the next.
        list->SetSize(3 * CMoveSelectionList::ColumnWidth(), list->GetRowHeight() * 8);
        // Two past the number of rows in a column is the third item of the second column: with 8
        // rows it is item 10. The limit of 19 keeps it at the last move should a column hold more
        // rows than that.
        const int later = std::min(list->GetListViewRows() + 2, 19);
        const wxRect laterBox = list->GetCellRect(later, 0);
        EXPECT_GE(laterBox.x, CMoveSelectionList::ColumnWidth());
        list->HandleClick(wxPoint(laterBox.x + laterBox.height / 2, laterBox.y + laterBox.height / 2), false);
        EXPECT_TRUE(list->IsItemChecked(later));
        list->HandleClick(wxPoint(laterBox.x + laterBox.height / 2, laterBox.y + laterBox.height / 2), false);
        EXPECT_FALSE(list->IsItemChecked(later));
        EXPECT_FALSE(selection.GetOkButton()->IsEnabled()) << "nothing ticked";
        // The same rule guards both ways out: the button is disabled, and the transfer refuses as
        // well, so confirming without the button does not get through with nothing ticked.
        EXPECT_FALSE(static_cast<wxWindow&>(selection).TransferDataFromWindow());
        // Space ticks the selected row; ticking row 9 again clears it
        for (int row : {4, 9, 9, 9}) {
            // Row 4 is ticked once and row 9 three times, which is on, off and on again, so two
            // moves are left ticked.
            list->SelectItem(row);
            list->HandleKey(WXK_SPACE);
        }
        EXPECT_EQ(list->Form().GetSelected().size(), 2u);
        EXPECT_TRUE(selection.GetOkButton()->IsEnabled());
        // Turns the two ticked rows into the 18 others: row 4 goes off, row 5 comes on.
        EXPECT_TRUE(selection.ExecuteCommand(ID_INVERT_SELECTION));
        EXPECT_FALSE(list->IsItemChecked(4));
        EXPECT_TRUE(list->IsItemChecked(5));
        EXPECT_TRUE(selection.ExecuteCommand(ID_SELECT_ALL_ITEMS));
        CCmdUIProbe all(ID_SELECT_ALL_ITEMS);
        selection.OnCmdMsg(ID_SELECT_ALL_ITEMS, CN_UPDATE_COMMAND_UI, &all);
        // With everything ticked already, "select all" has nothing to do and is disabled.
        EXPECT_FALSE(all.m_enabled);
        list->SelectItem(0);
        // Takes the first move out of the full selection, leaving 19. That is the expected list
        // below, the legal moves from the second on.
        list->HandleKey(WXK_SPACE);
        EXPECT_TRUE(static_cast<wxWindow&>(selection).TransferDataFromWindow());
        return static_cast<int>(wxID_OK);
    });
    // The last list holds the moves ticked at the start, here the second legal move. That is the
    // row the script finds ticked when it begins.
    CMoveSelectionDialog dialog(m_frame, CMoveSelectionForm(position, legal, {legal[1]}), chain);
    const std::vector<ChessMove> expected(legal.begin() + 1, legal.end());
    EXPECT_EQ(dialog.Ask(), expected);
}

// Follows one games dialog from its first database through a filter, a failed open and a second
// database to Cancel. The scripts for the filter sheet and the two file dialogs are used up by
// commands run inside the first script, in the order registered.
TEST_F(DialogsUiTest, DBDialogFiltersAPgnDatabaseAndHandsBackWhatItEndsWith)
{
    const CResourceChain& chain = ProgramTexts();
    // The process number keeps apart the folders of test programs that run at the same time.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("dbdialog_ui_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "games.pgn";
    {
        // The block closes the stream, so the whole text is on disk before the file is copied and
        // opened.
        std::ofstream out(file);
        out << "[Event \"WCh\"]\n[White \"Tal, M\"]\n[Black \"Botvinnik, M\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n\n"
            << "[Event \"WCh\"]\n[White \"Botvinnik, M\"]\n[Black \"Tal, M\"]\n[Result \"0-1\"]\n\n1. d4 0-1\n\n"
            << "[Event \"Open\"]\n[White \"\"]\n[Black \"Smyslov, V\"]\n[Result \"*\"]\n\n1. c4 *\n\n";
    }
    // The list of formats belongs to the process. Clearing before registering gives the same set
    // whatever ran earlier, and the test clears it again when it is done.
    ClearFileFormats();
    RegisterFileFormats();
    CDatabaseOpenContext context;
    CSettingsStore settings;
    std::vector<std::wstring> errors;
    // Returns the whole probe instead of a bool, because the filter command is also checked for
    // its pressed state in m_check.
    const auto enabled = [](CDBDialog& dialog, int command) {
        CCmdUIProbe probe(static_cast<unsigned>(command));
        dialog.OnCmdMsg(static_cast<unsigned>(command), CN_UPDATE_COMMAND_UI, &probe);
        return probe;
    };

    CScriptedDialogs dialogs;
    dialogs.Expect("the database dialog", [&](wxDialog& shown) -> int {
        auto& dialog = dynamic_cast<CDBDialog&>(shown);
        CChessDBList& list = *dialog.GetList();
        EXPECT_EQ(list.GetItemCount(), 3);
        EXPECT_EQ(list.GetCell(0, 1).m_text, L"Tal, M");
        // A game number posted to the list selects its row.
        EXPECT_TRUE(list.GetMessageTarget().PostMessage(kSelectGameNumberMessage, 1));
        // The message was posted, not sent, so the selection changes once the queue is pumped.
        // Selecting through the model just below takes effect at once.
        talvorn::testing::PumpPending();
        EXPECT_EQ(list.GetSelection(), 1);
        list.Model().SelectGameNumber(2);
        EXPECT_EQ(list.GetSelection(), 2);
        // The list's commands come first: a read-only PGN file keeps its games.
        EXPECT_TRUE(enabled(dialog, ID_OPEN_LISTED_GAME).m_enabled);
        EXPECT_FALSE(enabled(dialog, ID_DELETE_GAME).m_enabled);
        EXPECT_FALSE(enabled(dialog, ID_REMOVE_DELETED_GAMES).m_enabled);
        EXPECT_FALSE(enabled(dialog, ID_QUICK_FILTER_WHITE).m_enabled) << "the selected game's White is empty";
        EXPECT_TRUE(enabled(dialog, ID_QUICK_FILTER_BLACK).m_enabled);

        // Raises the filter sheet, whose script enters "Tal" for White. He plays White in the
        // first game and Black in the second, so a single row is left.
        dialog.ExecuteCommand(ID_FILTER); // the sheet
        EXPECT_EQ(list.GetItemCount(), 1) << "Tal as White";
        EXPECT_EQ(enabled(dialog, ID_FILTER).m_check, 1) << "pressed while in force";
        // While a filter is in force the same command removes it. A sheet raised here would take
        // the next script, which expects a file dialog, and its cast would fail.
        dialog.ExecuteCommand(ID_FILTER); // switched off, no sheet
        EXPECT_EQ(list.GetItemCount(), 3);
        EXPECT_EQ(enabled(dialog, ID_FILTER).m_check, 0);

        dialog.ExecuteCommand(ID_OPEN_DATABASE); // a file no format reads
        EXPECT_EQ(errors.size(), 1u);
        // The conditional avoids reading errors[0] from an empty list; npos then fails the check
        // instead.
        EXPECT_NE(errors.empty() ? std::wstring::npos : errors[0].find(L"games.txt"), std::wstring::npos);
        // A database that cannot be opened must leave the present one and its rows in place.
        EXPECT_EQ(list.GetItemCount(), 3);
        dialog.ExecuteCommand(ID_OPEN_DATABASE); // a second database
        EXPECT_EQ(list.GetItemCount(), 3);
        // The row count cannot tell the two databases apart, since the second file is a copy of
        // the first. The path does.
        EXPECT_NE(dialog.State().GetPath().find(L"copy.pgn"), std::wstring::npos);
        list.SetColumnWidthByUser(1, 77);
        return static_cast<int>(wxID_CANCEL);
    });
    dialogs.Expect("the filter sheet", [](wxDialog& shown) {
        auto& sheet = dynamic_cast<CDBFilterSheet&>(shown);
        EXPECT_TRUE(sheet.SetActivePage(0));
        SetText(sheet.FilterPage(), kFilterWhite, "Tal");
        EXPECT_TRUE(sheet.ApplyPages());
        return static_cast<int>(wxID_OK);
    });
    dialogs.Expect("the file dialog, an unreadable file", [&folder](wxDialog& shown) {
        dynamic_cast<CFileDialogEx&>(shown).SetPathName((folder / "games.txt").wstring());
        return static_cast<int>(wxID_OK);
    });
    std::filesystem::copy_file(file, folder / "copy.pgn");
    dialogs.Expect("the file dialog", [&folder](wxDialog& shown) {
        dynamic_cast<CFileDialogEx&>(shown).SetPathName((folder / "copy.pgn").wstring());
        return static_cast<int>(wxID_OK);
    });
    {
        // The block destroys the dialog and the databases before the stored column widths are read
        // and the folder is removed.
        CGamesDialogState input;
        input.m_database = OpenGameDatabase(file.wstring(), context, false, true);
        // The dialog takes over the state with the open database. The functions given to it
        // capture the context and the error list by reference, so both are declared before this
        // block and outlive the dialog.
        CDBDialog dialog(
            m_frame, settings, std::move(input),
            [&context](const std::wstring& path) { return OpenGameDatabase(path, context, false, true); }, {},
            [&errors](const std::wstring& message) { errors.push_back(message); }, chain);
        CGamesDialogState handedBack;
        // False because the dialog was cancelled, yet the state is filled all the same: the caller
        // goes on with the database that was opened last and its three games.
        EXPECT_FALSE(dialog.Ask(handedBack));
        ASSERT_NE(handedBack.m_list, nullptr);
        EXPECT_EQ(handedBack.m_list->GetCount(), 3);
        ASSERT_NE(handedBack.m_database, nullptr) << "Cancel hands the new database back";
        EXPECT_NE(handedBack.m_database->GetPath().find(L"copy.pgn"), std::wstring::npos);
    }
    ASSERT_NE(settings.FindEntry(L"ChessDBList:ColWidthArray"), nullptr) << "the columns are kept";
    // Fifteen columns of four bytes each make 60 bytes. Bytes 4 to 7 belong to column 1, and on a
    // little-endian machine its low byte, index 4, holds the 77.
    EXPECT_EQ(settings.GetBlob(L"ChessDBList:ColWidthArray").size(), 15u * 4u);
    EXPECT_EQ(settings.GetBlob(L"ChessDBList:ColWidthArray")[4], 77) << "the width set on the White column";
    EXPECT_EQ(dialogs.Pending(), 0u);
    ClearFileFormats();
    std::filesystem::remove_all(folder);
}

// Runs the games dialog over the database at `path`, as the scripted dialogs
// answer it.
void RunGamesDialog(wxWindow* parent, CSettingsStore& settings, const std::wstring& path, bool readOnly)
{
    // Declared first, since the function that opens other databases refers to it while the dialog
    // runs. The readOnly flag applies to the database at the path; others would be opened
    // read-only. What is handed back is dropped on return, which closes the database before the
    // caller deletes its folder.
    CDatabaseOpenContext context;
    CGamesDialogState input;
    input.m_database = OpenGameDatabase(path, context, false, readOnly);
    CDBDialog dialog(
        parent, settings, std::move(input),
        [&context](const std::wstring& other) { return OpenGameDatabase(other, context, false, true); }, {}, {},
        ProgramTexts());
    CGamesDialogState handedBack;
    dialog.Ask(handedBack);
}

// The games another program adds show in the open list as the dialog comes to
// the front; a file it replaced shows all its games as they are now.
TEST_F(DialogsUiTest, DBDialogShowsWhatAnotherProgramWrote)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("dbdialog_outside_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "games.pgn";
    // Makes a minimal game with just a White name and one move, enough to tell the rows apart.
    const auto game = [](const char* white) { return std::string("[White \"") + white + "\"]\n\n1. e4 *\n\n"; };
    std::ofstream(file) << game("One") << game("Two");
    ClearFileFormats();
    RegisterFileFormats();
    CSettingsStore settings;
    // Sends the activation event by hand, as a window manager would when the user returns from
    // another program. That event is what makes the dialog look at its file again.
    const auto comeToFront = [](CDBDialog& dialog) {
        wxActivateEvent activate(wxEVT_ACTIVATE, true);
        activate.SetEventObject(&dialog);
        dialog.ProcessWindowEvent(activate);
    };
    CScriptedDialogs dialogs;
    dialogs.Expect("the database dialog", [&](wxDialog& shown) -> int {
        auto& dialog = dynamic_cast<CDBDialog&>(shown);
        CChessDBList& list = *dialog.GetList();
        EXPECT_EQ(list.GetItemCount(), 2);
        // The temporary stream is closed at the end of this statement, so the third game is on
        // disk before the activation makes the dialog read.
        std::ofstream(file, std::ios::app) << game("Three");
        comeToFront(dialog);
        EXPECT_EQ(list.GetItemCount(), 3);
        EXPECT_EQ(list.GetCell(2, 1).m_text, L"Three");
        // Replaced by a file of other games.
        std::ofstream(folder / "new.pgn") << game("Other");
        // Renaming puts another file at the same path. It is shorter than the list already read,
        // so taking it for a file that has grown would keep the old rows; the list has to be read
        // anew and shows one game.
        std::filesystem::rename(folder / "new.pgn", file);
        comeToFront(dialog);
        EXPECT_EQ(list.GetItemCount(), 1);
        EXPECT_EQ(list.GetCell(0, 1).m_text, L"Other");
        return static_cast<int>(wxID_CANCEL);
    });
    RunGamesDialog(m_frame, settings, file.wstring(), true);
    EXPECT_EQ(dialogs.Pending(), 0u);
    ClearFileFormats();
    std::filesystem::remove_all(folder);
}

// Remove Deleted Games over a native database whose header file was cut
// short: the refusal comes as a Yes/No question quoting the note; No keeps
// every game and shows no error, Yes removes the deleted game all the same.
TEST_F(DialogsUiTest, RemoveDeletedGamesOverNotedDamageAsksBeforeGoingAhead)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("damaged_compact_ui_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::wstring path = (folder / "f.krh").wstring();
    {
        // The block closes the database before its file is cut. Deleting game 1 marks it and
        // leaves its record in place, which is why there is still something for the command to
        // remove later.
        CNativeGameDatabase database;
        database.Open(path, true, false);
        for (int i = 0; i < 4; ++i) {
            CGame game;
            CGameHeader header;
            header.m_white = L"White " + std::to_wstring(i);
            game.SetHeader(header);
            database.AppendGame(game);
        }
        database.DeleteGame(1);
    }
    // The header file begins with one 46-byte block before the records, also 46 bytes each. Four
    // times 46, or 184 bytes, therefore keeps that block and three games, while the fourth is
    // lost; the database opens with a count of 3.
    std::filesystem::resize_file(folder / "f.krh", 46 * 4); // three of the four records
    CNativeGameDatabase database;
    database.Open(path, false, false);
    ASSERT_EQ(database.GetGameCount(), 3);
    CSettingsStore settings;
    auto* list = new CChessDBList(m_frame, wxID_ANY, settings, wxPoint(0, 0), wxSize(480, 240), ProgramTexts());
    std::vector<std::wstring> questions;
    std::vector<std::wstring> errors;
    bool yes = false;
    // Replaces the message box. It reads the variable by reference, so the test can change the
    // answer between the two runs of the command.
    list->SetYesNoQuestion([&](const std::wstring& question) {
        questions.push_back(question);
        return yes;
    });
    list->SetErrorDisplay([&errors](const std::wstring& message) { errors.push_back(message); });
    // Runs the work at once in this thread and without a progress window, so its result can be
    // checked as soon as the command returns.
    list->SetProgressRunner([](const std::function<void(CProgressSink&)>& work) { CProgressJob().Run(work); });
    list->Model().SetDatabase(&database);

    // True means that the command was handled, not that games were removed: the answer here is No.
    EXPECT_TRUE(list->ExecuteCommand(ID_REMOVE_DELETED_GAMES));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find(L"it holds 3 of its 4 games"), std::wstring::npos) << WideToUtf8(questions[0]);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(database.GetGameCount(), 3) << "No keeps every game";
    EXPECT_EQ(list->GetItemCount(), 3);

    yes = true;
    EXPECT_TRUE(list->ExecuteCommand(ID_REMOVE_DELETED_GAMES));
    // Asked a second time: the No given before is not remembered, and neither would a Yes have
    // been assumed.
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(database.GetGameCount(), 2);
    EXPECT_EQ(list->GetItemCount(), 2);
    // Of the games 0, 1 and 2 the marked one is gone, so row 1 now shows the game that was third.
    EXPECT_EQ(list->GetCell(1, kColumnWhite).m_text, L"White 2");
    // The database is a local object and ends before the frame does, so the list must let go of it
    // first.
    list->Model().SetDatabase(nullptr);
    list->Destroy();
    std::filesystem::remove_all(folder);
}

namespace {

// Ink of a text: pixels darker than half way between the background and black.
int InkIn(const wxImage& image, const wxRect& rect)
{
    // The threshold is 384 for the three channels together: a pixel of 100, 100, 100 sums to 300
    // and counts, one of 130, 130, 130 sums to 390 and does not. The rectangle must lie inside the
    // image, as wxImage has no pixels to read beyond it.
    int ink = 0;
    for (int y = rect.y; y < rect.GetBottom(); ++y)
        for (int x = rect.x; x < rect.GetRight(); ++x)
            if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 128) ++ink;
    return ink;
}

// The longest horizontal run of non-background pixels in the rectangle.
int LongestRun(const wxImage& image, const wxRect& rect, const wxColour& background)
{
    // The differences of the three channels are added, and more than 60 counts as drawn. Against
    // white, 230 in each channel gives 75 and counts, 240 gives 45 and does not, so faint edges do
    // not join strokes together. The run starts anew on every line of pixels, and a strike-through
    // shows as one run nearly as long as the text.
    int longest = 0;
    for (int y = rect.y; y < rect.GetBottom(); ++y) {
        int run = 0;
        for (int x = rect.x; x < rect.GetRight(); ++x) {
            const int difference = std::abs(image.GetRed(x, y) - background.Red()) +
                std::abs(image.GetGreen(x, y) - background.Green()) + std::abs(image.GetBlue(x, y) - background.Blue());
            run = difference > 60 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// The darkest pixel's red + green + blue.
int Darkest(const wxImage& image, const wxRect& rect)
{
    // Starts at 765, pure white, which is also the result for an empty rectangle.
    int darkest = 3 * 255;
    for (int y = rect.y; y < rect.GetBottom(); ++y)
        for (int x = rect.x; x < rect.GetRight(); ++x)
            darkest = std::min(darkest, image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y));
    return darkest;
}

int InkOfText(const wxString& text, const wxFont& font)
{
    // Draws the text black on white to get an amount of ink to compare a list row with. The bitmap
    // must be large enough for the text, as anything beyond it is cut off and not counted.
    wxBitmap bitmap(200, 40);
    {
        // The inner block ends the memory DC first: a bitmap should not be converted while it is
        // still selected into a DC.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(font);
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(text, 2, 2);
    }
    return InkIn(bitmap.ConvertToImage(), wxRect(0, 0, 200, 40));
}

} // namespace

// Renders the list into a bitmap and judges the pixels, since neither the strike-through nor the
// bold title can be read from the model. The million games make sure that reading every header
// would show in the count of reads.
TEST_F(DialogsUiTest, GamesListReadsShownRowsAndDrawsDeletedAndTextRows)
{
    talvorn::testing::CCountingGameDatabase database(1000000, true);
    database.m_deleted = {1};
    database.m_texts = {2};
    database.m_medals = 5;
    CSettingsStore settings;
    auto* list = new CChessDBList(m_frame, wxID_ANY, settings, wxPoint(0, 0), wxSize(480, 240), ProgramTexts());
    list->SetFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS));
    list->SetColumnWidth(kColumnWhite, 140);
    list->Model().SetDatabase(&database);
    EXPECT_EQ(list->GetItemCount(), 1000000);
    EXPECT_EQ(list->GetColumnTitle(kColumnNumber), L"No.");
    EXPECT_EQ(list->GetColumnWidth(kColumnDate), 0) << "hidden by default";
    EXPECT_GT(list->GetColumnWidth(kColumnWhite), 0);

    wxBitmap bitmap(list->GetClientSize());
    {
        wxMemoryDC dc(bitmap);
        // Draws straight into the memory DC, so the frame need not be shown and nothing on the
        // screen can cover the list.
        list->Render(dc, list->GetClientSize());
    }
    // Once to fit the columns, once to draw.
    EXPECT_LE(database.m_headerReads, 2 * (list->GetVisibleRowCount() + 1)) << "only the rows on screen";
    const wxImage image = bitmap.ConvertToImage();

    // Row 1, deleted: grey and struck through the White name.
    const wxRect normal = list->GetCellRect(0, kColumnWhite);
    const wxRect deleted = list->GetCellRect(1, kColumnWhite);
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour blended = list->GetAlternateRowColor();
    wxClientDC measure(list);
    measure.SetFont(list->GetFont());
    const int textWidth = measure.GetTextExtent("White 1").x;
    // The line has to cover at least 80 percent of the name's width. In the undeleted row the
    // strokes of the letters alone must stay under half of it, which shows that the long run comes
    // from the line and not from the text.
    EXPECT_GE(LongestRun(image, deleted, window), textWidth * 8 / 10) << "a line through the text";
    EXPECT_LT(LongestRun(image, normal, blended), textWidth / 2);
    // The theme's grey as it reads on the row.
    const wxColour grey = ReadableOn(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT), window);
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    // The margins of 30 and 60 allow for smoothed glyph edges. The deleted row must hold nothing
    // much darker than the grey, and the normal row must reach nearly the colour of ordinary text.
    EXPECT_GE(Darkest(image, deleted), grey.Red() + grey.Green() + grey.Blue() - 30);
    EXPECT_LE(Darkest(image, normal), text.Red() + text.Green() + text.Blue() + 60);

    // Row 2, a text record: its title in bold across the row, no number.
    const wxRect row = list->GetRowRect(2).Intersect(wxRect(image.GetSize()));
    wxFont bold = list->GetFont();
    bold.MakeBold();
    const int rowInk = InkIn(image, row);
    EXPECT_GT(rowInk, InkOfText("Text 2", list->GetFont()));
    // Ten percent less than the bold sample is accepted, since the background of the row and the
    // place of the glyphs change the smoothing a little.
    EXPECT_GE(rowInk, InkOfText("Text 2", bold) * 9 / 10);

    // One medal picture per combination of medals.
    const int medalImage = list->GetCell(0, kColumnMedals).m_image;
    EXPECT_GE(medalImage, 0);
    // Games with the same medals share a picture, so two rows must give the same index.
    EXPECT_EQ(list->GetCell(3, kColumnMedals).m_image, medalImage);
    EXPECT_EQ(list->GetCell(2, kColumnMedals).m_image, -1) << "a text record";

    // The tap on a title sorts: column 0 again turns the order round.
    CSortHeaderCtrl& header = list->GetHeader();
    // Five pixels inside the title, clear of the border at which a column is resized. The header
    // takes the press and release as one tap.
    const int x = list->GetColumnLeft(kColumnNumber) + 5;
    for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent click(type);
        click.SetPosition(wxPoint(x, 5));
        header.GetEventHandler()->ProcessEvent(click);
    }
    EXPECT_EQ(list->Model().GetSortColumn(), kColumnNumber);
    // The list opens sorted by number ascending, so the first tap on that title already reverses
    // it, and the last game comes to row 0.
    EXPECT_FALSE(list->Model().IsSortAscending());
    EXPECT_EQ(list->GetCell(0, kColumnNumber).m_text, L"1000000");
    EXPECT_GT(list->GetColumnWidth(kColumnNumber), measure.GetTextExtent("1000000").x)
        << "the highest number fitted when the list opened, whichever rows were on screen";
}

// The games list's columns read whole the names on screen ("Aronian, L"
// was cut at the sample name's width), within half the list; a width the
// user chose stays, from one run to the next.
TEST_F(DialogsUiTest, GamesListColumnsFitTheGamesShownUnlessTheUserSizedThem)
{
    talvorn::testing::CFakeGameDatabase database(
        {{L"Aronian, Levon", L"Nepomniachtchi, Ian"}, {L"Vachier-Lagrave, Maxime", L"So, Wesley"}});
    CSettingsStore settings;
    // Measures with the list's own font and asks for more than the bare text width, as a cell
    // needs some room beside its text.
    const auto readsWhole = [](CChessDBList& list, int column, const wchar_t* text) {
        wxClientDC dc(&list);
        dc.SetFont(list.GetFont());
        return list.GetColumnWidth(column) > dc.GetTextExtent(text).x;
    };
    auto* list = new CChessDBList(m_frame, wxID_ANY, settings, wxPoint(0, 0), wxSize(900, 240), ProgramTexts());
    // Taken before a database is set: these are the widths from the design, below which the result
    // column must not be fitted.
    const int resultDesign = list->GetColumnWidth(kColumnResult);
    const int whiteDesign = list->GetColumnWidth(kColumnWhite);
    list->Model().SetDatabase(&database);
    // The cell shows the first name as an initial, so the column has to fit this shorter text and
    // not the full name in the database.
    EXPECT_TRUE(readsWhole(*list, kColumnWhite, L"Vachier-Lagrave, M"));
    EXPECT_TRUE(readsWhole(*list, kColumnBlack, L"Nepomniachtchi, I"));
    EXPECT_GE(list->GetColumnWidth(kColumnResult), resultDesign);
    EXPECT_EQ(list->GetColumnWidth(kColumnDate), 0) << "hidden columns stay hidden";
    list->SetSize(200, 240);
    // Half the list's width is the limit for a fitted name column, but the limit does not push the
    // column below its design width, hence the larger of the two.
    EXPECT_LE(list->GetColumnWidth(kColumnWhite), std::max(whiteDesign, list->GetClientSize().x / 2))
        << "a narrow list scrolls sideways rather than show one name";
    // Marks the column as sized by the user. When the list grows again, Black is fitted anew and
    // White stays at 50, though its names no longer fit.
    list->SetColumnWidthByUser(kColumnWhite, 50);
    list->SetSize(900, 240);
    EXPECT_EQ(list->GetColumnWidth(kColumnWhite), 50) << "the user's width";
    EXPECT_TRUE(readsWhole(*list, kColumnBlack, L"Nepomniachtchi, I"));
    list->SaveState(settings);
    list->Model().SetDatabase(nullptr);
    list->Destroy();

    auto* again = new CChessDBList(m_frame, wxID_ANY, settings, wxPoint(0, 0), wxSize(900, 240), ProgramTexts());
    // Loaded before the database is set, because setting it fits the columns, and the fitting must
    // already know which widths the user chose.
    again->LoadState(settings);
    again->Model().SetDatabase(&database);
    EXPECT_EQ(again->GetColumnWidth(kColumnWhite), 50);
    EXPECT_TRUE(readsWhole(*again, kColumnBlack, L"Nepomniachtchi, I"));
    // Widths stored without the user's marks (an older settings file) fit.
    settings.RemoveKey(L"ChessDBList:ColSizedArray");
    again->LoadState(settings);
    // The stored 50 is loaded again but no longer counts as the user's choice, so fitting may
    // widen the column.
    again->FitColumnsToContents();
    EXPECT_TRUE(readsWhole(*again, kColumnWhite, L"Vachier-Lagrave, M"));
    again->Model().SetDatabase(nullptr);
    again->Destroy();
}

// A sort keeps the columns' widths: the titles stay where they were, so a
// second tap at the same point sorts the same column the other way. (Fitted
// again to the rows a sort brought on screen, a long White name widened the
// White column and the second tap on Black landed on White.)
TEST_F(DialogsUiTest, SortingTheGamesListLeavesItsTitlesWhereTheyWere)
{
    // The long White name is listed last by Black ascending, first descending.
    std::vector<std::pair<std::wstring, std::wstring>> players(40, {L"Adams, Michael", L"Caruana, Fabiano"});
    // The long White name goes with a Black name that sorts after all the others. Sorting by Black
    // descending therefore brings it to the top.
    players.back() = {L"Mamedyarovvvvvvvvvvvvvvvvvvvvvvvvvv, Shakhriyar", L"Wojtaszek, Radoslaw"};
    talvorn::testing::CFakeGameDatabase database(std::move(players));
    CSettingsStore settings;
    auto* list = new CChessDBList(m_frame, wxID_ANY, settings, wxPoint(0, 0), wxSize(900, 240), ProgramTexts());
    list->Model().SetDatabase(&database);
    // Guards the premise: were the last game on screen at the start, the White column would be
    // wide from the beginning and the test would prove nothing.
    ASSERT_LT(list->GetVisibleRowCount() + 1, 40) << "the last game starts off screen";
    const auto widths = [list] {
        std::vector<int> all;
        for (int column = 0; column < list->GetColumnCount(); ++column)
            all.push_back(list->GetColumnWidth(column));
        return all;
    };
    const std::vector<int> opened = widths();
    CSortHeaderCtrl& header = list->GetHeader();
    // Worked out once and used for both taps, like a finger that does not move. If the first sort
    // shifted the titles, the second tap would hit another column.
    const int x = list->GetColumnLeft(kColumnBlack) + 5;
    const auto tap = [&header, x] {
        for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent click(type);
            click.SetPosition(wxPoint(x, 5));
            header.GetEventHandler()->ProcessEvent(click);
        }
    };
    for (const bool ascending : {true, false}) {
        tap();
        EXPECT_EQ(list->Model().GetSortColumn(), kColumnBlack);
        EXPECT_EQ(list->Model().IsSortAscending(), ascending);
        EXPECT_EQ(widths(), opened);
        EXPECT_EQ(header.ColumnAt(x), kColumnBlack);
    }
    // Shows that the long name's row really is on screen now, so the unchanged widths checked
    // above mean something.
    EXPECT_EQ(list->GetCell(0, kColumnBlack).m_text.substr(0, 9), L"Wojtaszek") << "the long name on screen";

    // Opening again fits the columns to the rows then on screen.
    list->Model().SetDatabase(&database, list->Model().TakeGameList());
    EXPECT_GT(list->GetColumnWidth(kColumnWhite), opened[kColumnWhite]);
    list->Model().SetDatabase(nullptr);
    list->Destroy();
}

// A right click on the games list (the context-menu event the toolkit sends
// to the window under the pointer, passed on to its parents when not
// handled): its title row opens the header's menu 228 with one item per
// column, a row opens the list's own menu 227.
TEST_F(DialogsUiTest, RightClicksOnTheGamesListOpenTheHeaderMenuOnTitlesAndTheRowMenuOnRows)
{
    talvorn::testing::CCountingGameDatabase database(20, true);
    CSettingsStore settings;
    auto* list = new CChessDBList(m_frame, wxID_ANY, settings, wxPoint(0, 0), wxSize(360, 200), ProgramTexts());
    list->Model().SetDatabase(&database);
    std::vector<std::pair<wxWindow*, std::vector<CMenuItemData>>> shown;
    // Collects the menu and the window that shows it. The observer is global and refers to a local
    // list here, so the test takes it out again at the end.
    SetContextMenuObserver(
        [&shown](wxWindow& owner, const std::vector<CMenuItemData>& items) { shown.emplace_back(&owner, items); });
    const auto rightClick = [](wxWindow& window, wxPoint at) {
        // A wxContextMenuEvent carries screen coordinates, so the point inside the window is
        // converted first.
        wxContextMenuEvent click(wxEVT_CONTEXT_MENU, window.GetId(), window.ClientToScreen(at));
        click.SetEventObject(&window);
        window.GetEventHandler()->ProcessEvent(click);
    };
    rightClick(list->GetHeader(), wxPoint(list->GetColumnLeft(kColumnWhite) + 5, list->GetHeaderHeight() / 2));
    // The event climbs to the parent when it is not handled. One menu, not two, means the header
    // dealt with it and the list did not open its own on top.
    ASSERT_EQ(shown.size(), 1u) << "one menu, the header's";
    EXPECT_EQ(shown[0].first, &list->GetHeader());
    ASSERT_GE(shown[0].second.size(), 3u + talvorn::kGamesListColumnCount);
    EXPECT_EQ(shown[0].second[0].m_id, 32962u) << "Optimise Columns";
    EXPECT_EQ(shown[0].second[1].m_id, 33021u) << "Optimise Headers";
    // A column's item has the id 3000 plus the column's number, so the last item is the last
    // column.
    EXPECT_EQ(shown[0].second.back().m_id, 3000u + talvorn::kGamesListColumnCount - 1);

    rightClick(*list, list->GetRowRect(3).GetPosition() + wxPoint(10, 3));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[1].first, &list->GetHeader());
    // The right click selects the row under the pointer first, so the menu's commands apply to
    // that game.
    EXPECT_EQ(list->GetSelection(), 3);
    const auto opens = std::find_if(shown[1].second.begin(), shown[1].second.end(),
                                    [](const CMenuItemData& item) { return item.m_id == ID_OPEN_LISTED_GAME; });
    EXPECT_NE(opens, shown[1].second.end()) << "the row menu 227";
    SetContextMenuObserver({});
}

// The row menu of the games list in its dialog (whose controls lie on a
// scrolled panel), opened by the keyboard's menu key on the selected game or
// by a right click below the rows without one: each item enabled or greyed by its rule, on a PGN file and a native
// database with a deleted game, each writable and read-only.
TEST_F(DialogsUiTest, TheGamesListsRowMenuFollowsItsRulesOnEveryKindOfDatabase)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("dbdialog_row_menu_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::wstring pgn = (folder / "games.pgn").wstring();
    const std::wstring native = (folder / "games.krh").wstring();
    std::ofstream(folder / "games.pgn") << "[Event \"Open\"]\n[White \"Tal, M\"]\n[Black \"Smyslov, V\"]\n\n1. e4 *\n\n"
                                        << "[Event \"Cup\"]\n[White \"Keres, P\"]\n[Black \"Euwe, M\"]\n\n1. d4 *\n\n";
    {
        // Three games with the middle one marked as deleted, so that on this database there is
        // something to remove.
        CNativeGameDatabase database;
        database.Open(native, true, false);
        for (const wchar_t* white : {L"Tal, M", L"Keres, P", L"Euwe, M"}) {
            CGame game;
            CGameHeader header;
            header.m_white = white;
            header.m_black = L"Smyslov, V";
            header.m_event.m_name = L"Open";
            game.SetHeader(header);
            database.AppendGame(game);
        }
        database.DeleteGame(1);
    }
    ClearFileFormats();
    RegisterFileFormats();
    // The order here is the order of the flags in every case below; adding a command means adding
    // a flag to each case.
    const unsigned items[] = {ID_OPEN_LISTED_GAME,   ID_LISTED_GAME_DATA,    ID_DELETE_GAME,
                              ID_QUICK_FILTER_WHITE, ID_QUICK_FILTER_BLACK,  ID_FILTER_BY_PLAYERS,
                              ID_QUICK_FILTER_EVENT, ID_REMOVE_DELETED_GAMES};
    struct Case {
        const std::wstring& path;
        bool readOnly;
        int selected;              // the row, -1 for none
        std::vector<bool> enabled; // in the order of `items`
    };
    // The table reads as three rules. Most commands need a selected game. Deleting needs a
    // writable database as well. Removing deleted games needs no selection, but a writable native
    // database with a deleted game, so it stays greyed for the PGN file throughout.
    const Case cases[] = {
        {pgn, false, 1, {true, true, true, true, true, true, true, false}},
        {pgn, true, 0, {true, true, false, true, true, true, true, false}},
        {pgn, false, -1, {false, false, false, false, false, false, false, false}},
        {native, false, 1, {true, true, true, true, true, true, true, true}},
        {native, false, -1, {false, false, false, false, false, false, false, true}},
        {native, true, 2, {true, true, false, true, true, true, true, false}},
    };
    std::map<unsigned, bool> shown;
    // A lambda cannot name itself, so it receives itself as the second argument in order to go
    // into submenus. The result is one flat map from command to enabled state, with separators
    // left out.
    const auto collect = [&shown](const std::vector<CMenuItemData>& menu, const auto& self) -> void {
        for (const CMenuItemData& item : menu) {
            if (item.IsPopup())
                self(item.m_items, self);
            else if (!item.IsSeparator())
                shown[item.m_id] = (item.m_flags & MF_GRAYED) == 0;
        }
    };
    SetContextMenuObserver([&](wxWindow&, const std::vector<CMenuItemData>& menu) { collect(menu, collect); });
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.path) + (c.readOnly ? " read-only, row " : " writable, row ") +
                     std::to_string(c.selected));
        // Emptied for each case, so a menu that fails to open is noticed by its missing entries
        // instead of being judged by the previous case's states.
        shown.clear();
        CSettingsStore settings;
        CScriptedDialogs dialogs;
        dialogs.Expect("the database dialog", [&](wxDialog& dialog) {
            CChessDBList& list = *dynamic_cast<CDBDialog&>(dialog).GetList();
            list.SelectItem(c.selected);
            // Shift+F10 or the menu key on the selected game: a context-menu
            // event without a point; without one, a right click below the rows.
            wxPoint at = wxDefaultPosition;
            // Without a selection the event needs a point that hits no row, five pixels below the
            // last one; over a row, the click would select it and change the case.
            if (c.selected < 0) {
                const wxPoint below(5, list.GetRowRect(list.GetItemCount() - 1).GetBottom() + 5);
                EXPECT_LT(below.y, list.GetClientSize().y) << "room below the rows";
                at = list.ClientToScreen(below);
            }
            wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, list.GetId(), at);
            menu.SetEventObject(&list);
            list.GetEventHandler()->ProcessEvent(menu);
            EXPECT_EQ(list.GetSelection(), c.selected);
            return static_cast<int>(wxID_CANCEL);
        });
        RunGamesDialog(m_frame, settings, c.path, c.readOnly);
        // Exactly the eight known commands and no others. The ASSERT also keeps the loop below
        // from reading commands that the menu did not show.
        ASSERT_EQ(shown.size(), std::size(items)) << "the row menu 227 showed";
        for (size_t i = 0; i < std::size(items); ++i)
            EXPECT_EQ(shown[items[i]], c.enabled[i]) << CommandName(items[i]);
    }
    SetContextMenuObserver({});
    ClearFileFormats();
    std::filesystem::remove_all(folder);
}

// Columns wider than a report list scroll it sideways; titles and cells move
// together.
TEST_F(DialogsUiTest, AReportWiderThanItsWindowScrollsSideways)
{
    talvorn::testing::CCountingGameDatabase database(5, true);
    CSettingsStore settings;
    auto* list = new CChessDBList(m_frame, wxID_ANY, settings, wxPoint(0, 0), wxSize(200, 160), ProgramTexts());
    list->Model().SetDatabase(&database);
    // Guards the premise: with columns that fit, there would be no scrolling to check.
    ASSERT_GT(list->GetColumnsWidth(), list->GetClientSize().x);
    EXPECT_EQ(list->GetScrollRange(wxHORIZONTAL), list->GetColumnsWidth());
    const int whiteLeft = list->GetColumnLeft(kColumnWhite);
    list->ScrollToX(40);
    EXPECT_EQ(list->GetScrollX(), 40);
    // Scrolling by 40 moves titles and cells 40 pixels to the left. The hit tests of list and
    // header, two pixels inside the shifted edge, must agree with the drawing, or a tap would sort
    // or select by the wrong column.
    EXPECT_EQ(list->GetColumnLeft(kColumnWhite), whiteLeft - 40);
    EXPECT_EQ(list->GetCellRect(0, kColumnWhite).x, whiteLeft - 40);
    EXPECT_EQ(list->ColumnAtX(whiteLeft - 40 + 2), kColumnWhite);
    EXPECT_EQ(list->GetHeader().ColumnAt(whiteLeft - 40 + 2), kColumnWhite);
    list->ScrollToX(100000);
    // The farthest position is the width of all columns less the width of the window; the request
    // for 100000 is cut back to it.
    EXPECT_EQ(list->GetScrollX(), list->GetColumnsWidth() - list->GetClientSize().x) << "no further than the end";
    // Narrow columns: nothing to scroll.
    for (int column = 0; column < list->GetColumnCount(); ++column)
        list->SetColumnWidth(column, 10);
    // The list was scrolled to its end. Once the columns fit, the old position would leave them
    // out of view to the left, so it has to return to 0.
    EXPECT_EQ(list->GetScrollX(), 0);
}

namespace {

// Runs the hint over a scripted engine process through its three outcomes: answered, cancelled and
// no answer. The same controller serves all of them, so each search must leave it ready for the
// next one.
TEST_F(DialogsUiTest, HintDialogMarksTheAnswerOrEndsTheWaitWithoutOne)
{
    const CResourceChain& chain = ProgramTexts();
    talvorn::enginetest::FakeEngine engine;
    std::vector<unsigned> marks;
    // Stands in for the program's main window: the controller sends its messages here, and their
    // ids are collected.
    CMessageTarget frame(CMessageQueue::Main(), [&marks](CMessage& message) { marks.push_back(message.m_id); });
    CWxPlayDialogs prompt(m_frame, chain);
    CRegistry registry;
    talvorn::enginetest::CGameHolder holder;
    CAIGameController controller(frame.GetHandle(), prompt, registry);
    // The empty wide literal before the macro joins with the path's narrow literal into one wide
    // string at compile time.
    controller.GetKernel().SelectEngine(L"" FAKE_ENGINE_PATH);
    controller.GetKernel().SetEngineOn(false);
    controller.AttachGame(&holder);
    // Pumps events until the request has left its waiting state, and then reports the code with
    // which the dialog ended itself. The script does not press anything, so a dialog that failed
    // to end by itself would show here.
    const auto waitForEnd = [](wxDialog& dialog) {
        auto& hint = dynamic_cast<CHintDialog&>(dialog);
        EXPECT_TRUE(talvorn::testing::PumpUntil(
            [&hint] { return hint.Request().GetOutcome() != CHintRequest::Outcome::Waiting; }));
        return dialog.GetReturnCode();
    };

    engine.Command("go best e2e4");
    CScriptedDialogs dialogs;
    dialogs.Expect("the hint", [&](wxDialog& dialog) {
        EXPECT_EQ(dialog.GetTitle(), "Coach");
        auto* text = dynamic_cast<wxStaticText*>(dialog.FindWindow(kHintTextStatic));
        EXPECT_TRUE(text != nullptr && text->GetLabel() == "Let me think a moment...");
        EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);
        return waitForEnd(dialog);
    });
    EXPECT_EQ(RunHintDialog(m_frame, controller, IEngineMoveReceiver::kHint, chain), CHintRequest::Outcome::Answered);
    // The mark is a posted message and may come after the dialog has ended, so the test waits for
    // it before comparing.
    EXPECT_TRUE(talvorn::testing::PumpUntil([&marks] { return !marks.empty(); }));
    EXPECT_EQ(marks, std::vector<unsigned>{kMarkMoveGreenMessage});

    // Cancel, Escape and the close box all end a search that goes on.
    engine.Command("go started|waitstop|best e2e4");
    const std::function<void(wxDialog&)> ways[] = {
        [](wxDialog& dialog) { Press(dialog, wxID_CANCEL); },
        [](wxDialog& dialog) {
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(&dialog);
            dialog.GetEventHandler()->ProcessEvent(escape);
        },
        [](wxDialog& dialog) { dialog.Close(); },
    };
    for (size_t way = 0; way < std::size(ways); ++way) {
        // Counted before the dialog opens. The script waits for the number to rise, so that
        // leaving the dialog interrupts a search that is truly running and not one still to start.
        const int searches = engine.Count("GoA movetime");
        dialogs.Expect("the hint, left", [&](wxDialog& dialog) {
            EXPECT_TRUE(talvorn::testing::PumpUntil([&] { return engine.Count("GoA movetime") > searches; }));
            ways[way](dialog);
            return dialog.GetReturnCode();
        });
        EXPECT_EQ(RunHintDialog(m_frame, controller, IEngineMoveReceiver::kHint, chain),
                  CHintRequest::Outcome::Cancelled)
            << way;
        // After each cancel the controller must be idle at once, or the next round could not start
        // a search of its own.
        EXPECT_EQ(controller.GetKernel().GetState(), CAIKernel::kIdle);
    }
    talvorn::testing::PumpPending();
    // The engine still names a move after it is told to stop. That move belongs to a cancelled
    // request and must not be marked, so the single mark from the first hint is all there is.
    EXPECT_EQ(marks.size(), 1u) << "no late answer";

    // A threat right after a null move is refused: the user is told.
    holder.game.EnterMove(ChessMove());
    // Two dialogs follow each other here: the threat's own, which ends without an answer, and then
    // the message about it. Each has its script, in that order.
    dialogs.Expect("the threat", waitForEnd);
    dialogs.Expect("no answer", [](wxDialog& dialog) {
        auto* message = dynamic_cast<wxMessageDialogBase*>(&dialog);
        EXPECT_TRUE(message != nullptr && message->GetMessage() == "No answer came from the engine.");
        return static_cast<int>(wxID_OK);
    });
    EXPECT_EQ(RunHintDialog(m_frame, controller, IEngineMoveReceiver::kThreat, chain), CHintRequest::Outcome::NoAnswer);
    EXPECT_EQ(dialogs.Pending(), 0u);
    // The controller lets go of the game before the locals of this test are destroyed.
    controller.AttachGame(nullptr);
}

TEST_F(DialogsUiTest, TrainingChoiceOverAPgnDatabase)
{
    const CResourceChain& chain = ProgramTexts();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("training_ui_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "training.pgn";
    // Game 0 and 1 share their White text and form a group; game 2 has "?" for Black and so
    // becomes a row of its own.
    std::ofstream(file) << "[White \"Rook endings\"]\n[Black \"Lucena\"]\n\n1. e4 e5 2. Nf3 *\n\n"
                        << "[White \"Rook endings\"]\n[Black \"Philidor\"]\n\n1. d4 *\n\n"
                        << "[White \"Pawn endings\"]\n[Black \"?\"]\n\n1. c4 *\n\n";
    ClearFileFormats();
    RegisterFileFormats();
    CDatabaseOpenContext context;
    std::unique_ptr<CGameDatabase> database = OpenGameDatabase(file.wstring(), context, false, true);
    ASSERT_NE(database, nullptr);
    // The button's state is set when the command states are refreshed, so that refresh is forced
    // before reading it.
    const auto okEnabled = [](CSelectTrainingDialog& dialog) {
        dialog.UpdateToolBarCmdUI();
        return dialog.GetOkButton() != nullptr && dialog.GetOkButton()->IsEnabled();
    };
    // Sends the tree's own event instead of a mouse click, with the game the tree itself names for
    // the row, so no row rectangle is needed.
    const auto doubleTap = [](CGamesTree& tree, const wxTreeItemId& item) {
        wxCommandEvent tap(EVT_GAMES_TREE_ACTIVATED, tree.GetId());
        tap.SetInt(tree.GetActivatedGame(item));
        tap.SetEventObject(&tree);
        tree.GetEventHandler()->ProcessEvent(tap);
    };
    const auto groups = [](CGamesTree& tree) {
        wxTreeItemIdValue cookie;
        const wxTreeItemId rook = tree.GetFirstChild(tree.GetRootItem(), cookie);
        return std::pair{rook, tree.GetNextChild(tree.GetRootItem(), cookie)};
    };

    CScriptedDialogs dialogs;
    // Two rounds, one ending on a game and one on a group. The script refers to the loop's
    // variables, which works because the dialog runs within the same round.
    for (const bool onGroup : {false, true}) {
        dialogs.Expect("endgame training", [&](wxDialog& shown) {
            auto& dialog = dynamic_cast<CSelectTrainingDialog&>(shown);
            EXPECT_EQ(dialog.GetTitle(), "Endgame Training");
            EXPECT_FALSE(dialog.GetPreview() != nullptr && dialog.GetPreview()->IsShown());
            EXPECT_FALSE(okEnabled(dialog)) << "nothing chosen";
            // Refuses to confirm while nothing is chosen, matching the disabled button.
            EXPECT_FALSE(static_cast<wxWindow&>(dialog).TransferDataFromWindow());
            CGamesTree& tree = *dialog.GetTree();
            const auto [rook, pawn] = groups(tree);
            wxTreeItemIdValue cookie;
            // The comma expression calls GetFirstChild first to fill the cookie and then passes
            // the cookie on, giving the second child in one expression.
            const wxTreeItemId philidor = tree.GetNextChild(rook, (tree.GetFirstChild(rook, cookie), cookie));
            tree.SelectItem(pawn);
            talvorn::testing::PumpPending();
            EXPECT_TRUE(okEnabled(dialog));
            // Another row is selected at this moment, so the result shows that a double tap
            // decides for its own row: game 1, or game 0 for the group, but not game 2.
            doubleTap(tree, onGroup ? rook : philidor);
            return dialog.GetReturnCode();
        });
        CSelectTrainingDialog dialog(m_frame, database.get(), false, chain);
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);
        EXPECT_EQ(dialog.GetSelected(), onGroup ? 0 : 1) << "a group that only groups gives its first game";
    }

    dialogs.Expect("opening training", [&](wxDialog& shown) {
        auto& dialog = dynamic_cast<CSelectTrainingDialog&>(shown);
        EXPECT_EQ(dialog.GetTitle(), "Opening Training");
        CGamesTree& tree = *dialog.GetTree();
        wxTreeItemIdValue cookie;
        tree.SelectItem(tree.GetFirstChild(groups(tree).first, cookie));
        talvorn::testing::PumpPending();
        // The opening form shows the moves of the selected game. The result mark at the end of the
        // game is not part of the preview.
        EXPECT_TRUE(dialog.GetPreview()->IsShown());
        EXPECT_EQ(dialog.GetPreview()->GetLabel(), "1.e4 e5 2.Nf3");
        return ConfirmDialog(dialog);
    });
    CSelectTrainingDialog opening(m_frame, database.get(), true, chain);
    EXPECT_EQ(opening.ShowModal(), wxID_OK);
    EXPECT_EQ(opening.GetSelected(), 0);
    EXPECT_EQ(dialogs.Pending(), 0u);
    // Closes the file before the formats are cleared and the folder is deleted.
    database.reset();
    ClearFileFormats();
    std::filesystem::remove_all(folder);
}

TEST_F(DialogsUiTest, TrainingStatisticsShowTheFileAndDeleteIt)
{
    const CResourceChain& chain = ProgramTexts();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("trainstats_ui_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::wstring path = (folder / "trn.stat").wstring();
    // A fixed date for both the entry and the dialog, so that the recent statistics do not depend
    // on the day the test runs.
    const CDateRecord today{2026, 12, 16};
    // One problem with 7 of 10 points, which the dialog shows as "7/10 (70%)" in both the total
    // and the recent figures.
    AppendTrainingStat(path, 5, 10, 7, 0, &today);
    const auto deleteEnabled = [](CTrainingStatisticsDialog& dialog) {
        CCmdUIProbe probe(ID_DELETE_STATISTICS);
        dialog.OnCmdMsg(ID_DELETE_STATISTICS, CN_UPDATE_COMMAND_UI, &probe);
        return probe.m_enabled;
    };
    const auto label = [](wxWindow& dialog, int id) {
        auto* text = dynamic_cast<wxStaticText*>(dialog.FindWindow(id));
        return text != nullptr ? text->GetLabel() : wxString("(none)");
    };

    CScriptedDialogs dialogs;
    dialogs.Expect("the statistics", [&](wxDialog& shown) {
        auto& dialog = dynamic_cast<CTrainingStatisticsDialog&>(shown);
        EXPECT_EQ(dialog.GetTitle(), "Training Statistics");
        EXPECT_EQ(label(dialog, kTrainingLevelName), "(No Awards)");
        EXPECT_EQ(label(dialog, kTrainingTotalText), "Total Statistics: 1 Problem solved\nPoints: 7/10 (70%)");
        EXPECT_EQ(label(dialog, kTrainingRecentText), "Recent Statistics: 1 Problem solved\nPoints: 7/10 (70%)");
        EXPECT_EQ(dialog.GetTotalBar()->Segments().size(), 3u);
        // The second segment is the difference 10 - 7, the points that were missed.
        EXPECT_EQ(dialog.GetRecentBar()->Segments()[1].m_value, 3);
        EXPECT_TRUE(deleteEnabled(dialog));
        EXPECT_TRUE(dialog.ExecuteCommand(ID_DELETE_STATISTICS));
        // The texts change at once, without opening the dialog again. With no points to divide by,
        // the share is shown as 0%.
        EXPECT_EQ(label(dialog, kTrainingTotalText), "Total Statistics: 0 Problems solved\nPoints: 0/0 (0%)");
        EXPECT_FALSE(deleteEnabled(dialog));
        return static_cast<int>(wxID_CANCEL);
    });
    CTrainingStatisticsDialog dialog(m_frame, path, today, chain);
    dialog.ShowModal();
    // The dialog ended with Cancel, but the deletion was carried out when the command ran, so
    // closing does not bring the file back.
    EXPECT_FALSE(std::filesystem::exists(folder / "trn.stat"));
    EXPECT_EQ(dialogs.Pending(), 0u);
    std::filesystem::remove_all(folder);
}

} // namespace

} // namespace dialogs_ui_test

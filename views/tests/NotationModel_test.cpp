/*
 * Checks a notation model that turns a chess game into a list of text and picture items laid out
 * in lines. Each test builds its own Fixture, edits or navigates the game, then reads the model's
 * items, lines or selection. Game changes reach the model through the notifier given to SetGame;
 * no test pumps the message queue, so the items have to be right as soon as they are read. Taps
 * run the other way: a point taken from an item's layout goes into the model, and the test looks
 * at the game, the sheet requests or the answer calls that follow.
 */
#include "views/NotationModel.h"

#include "core/binary/TrainingAnnotation.h"
#include "core/chess/MoveEntryAction.h"
#include "core/tests/GameTestHelpers.h"
#include "core/util/StringTable.h"
#include "views/GameNotifier.h"
#include "views/TextItemInvariants.h"
#include "views/tests/TextItemFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace talvorn {
namespace {

class CFakePicture : public CTextItemImage {
public:
    explicit CFakePicture(CSize size) : m_size(size) { }
    CSize GetSize() const override { return m_size; }
    CSize m_size;
};

// Stands in for real drawing with blank pictures of fixed size, so layout depends on nothing but
// these numbers. Each call creates a new object, so two live pictures differ in address, which is
// what Records compares. The medal strip is 18 wide and the marks 12, which lets a test tell them
// apart by size.
class CFakePictures : public INotationPictures {
public:
    std::shared_ptr<const CTextItemImage> MarksPicture() override { return Make({12, 12}); }
    std::shared_ptr<const CTextItemImage> MedalStrip(uint32_t) override { return Make({18, 12}); }
    std::shared_ptr<const CTextItemImage> Diagram(const CPosition&) override { return Make({160, 160}); }
    int m_made = 0;

private:
    std::shared_ptr<const CTextItemImage> Make(CSize size)
    {
        ++m_made;
        return std::make_shared<CFakePicture>(size);
    }
};

// Plays the user at the annotation sheet: keeps a copy of each request and returns m_answer. An
// unset m_answer means the sheet was cancelled.
class CFakeSheet : public INotationSheetPrompt {
public:
    std::optional<CAnnotationList> ShowSheet(const CNotationSheetRequest& request) override
    {
        m_requests.push_back(request);
        // Runs after the request is stored and before the answer goes back, so a test can change
        // the game at the moment a modal sheet would be open.
        if (m_whileOpen) m_whileOpen();
        return m_answer;
    }
    std::vector<CNotationSheetRequest> m_requests;
    std::optional<CAnnotationList> m_answer;
    std::function<void()> m_whileOpen;
};

class CAnswers : public CNotationAnswerListener {
public:
    void OnAnswerClicked(CGame*, CMoveLine* line, int ply, int answer) override
    {
        m_calls.emplace_back(line, ply, answer);
    }
    std::vector<std::tuple<CMoveLine*, int, int>> m_calls;
};

// Wires a game, its notifier and the model to the fakes. Members are built in declaration order,
// so the game and queue must stand before the notifier, and the measurer, host and pictures before
// the model that receives them.
struct Fixture {
    CMessageQueue queue;
    CGame game;
    CGameNotifier notifier{game, queue};
    CFixedWidthMeasurer measurer;
    CRecordingHost host;
    CFakePictures pictures;
    CNotationModel model{measurer, host, &pictures};
    CFakeSheet sheet;

    Fixture()
    {
        RegisterNotationStrings();
        // Fixes the sign to one known character, because the tests compare item texts literally.
        RegisterString(kStringDiagramSign, L"\u25A6");
        model.SetLineGap(1);
        model.SetLeftMargin(2);
        model.Initialise(600, 200);
        model.SetSheetPrompt(&sheet);
        // Attached last, when the margins, size and sheet prompt are already in place.
        model.SetGame(&notifier);
    }

    // The items in model order, ignoring line breaks. An item with an image shows as "<pic>" even
    // if it also has a text.
    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> out;
        for (int i = 0; i < model.GetItemCount(); ++i)
            out.push_back(model.GetItem(i).m_image ? L"<pic>" : model.GetItem(i).m_text);
        return out;
    }
    // Finds the first item whose whole text matches, so a text used here should occur once.
    // ADD_FAILURE marks the test as failed but does not end it.
    int IndexOf(const std::wstring& text) const
    {
        for (int i = 0; i < model.GetItemCount(); ++i)
            if (model.GetItem(i).m_text == text) return i;
        ADD_FAILURE() << "no item " << std::string(text.begin(), text.end());
        return -1;
    }
    // The point to tap for an item: the middle of its first fragment, even if the item wraps over
    // several lines. Fragment rectangles are in document coordinates, so the top of the view is
    // subtracted to get the view coordinates that OnTap and OnDoubleTap expect.
    CPoint Centre(int index) const
    {
        const CRect& r = model.GetItem(index).m_fragments.front()->m_rect;
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2 - model.GetViewRect().top};
    }
    // 1.e4 e5 2.Nf3, with 2.Bc4 as a variation of White's second move and
    // 2...Nc6 in the main line.
    void OpeningWithVariation()
    {
        Play(game, {"e2e4", "e7e5", "g1f3"});
        // Steps back before 2.Nf3, so that f1c4 becomes an alternative to that move and not a
        // reply to it.
        game.GoBack();
        game.EnterMoveWithAction(Legal(game, "f1c4"), MoveEntryAction::NewVariation, 0);
        // Node 3 is the position after three half-moves of the main line. Without this jump b8c6
        // would continue the variation after 2.Bc4.
        game.GoToNode(game.GetMainLine(), 3);
        Play(game, {"b8c6"});
    }
};

using ItemRecord = std::tuple<std::wstring, const CTextItemImage*, uint32_t, uint32_t, int, uintptr_t, uintptr_t>;
// A snapshot that stays usable when the model replaces its items: texts and numbers are copied. Of
// a picture only the address is kept, which does not hold the picture alive.
std::vector<ItemRecord> Records(const CTextItemModel& model)
{
    std::vector<ItemRecord> out;
    for (int i = 0; i < model.GetItemCount(); ++i) {
        const CTextItem& item = model.GetItem(i);
        out.emplace_back(item.m_text, item.m_image.get(), item.m_flags, item.m_colour, item.m_indent, item.m_user1,
                         item.m_user2);
    }
    return out;
}

// Black's e5 directly follows 1.e4 and needs no number, but Nc6 comes after the bracketed line and
// so is written "2...Nc6" to stay readable.
TEST(NotationModel, VariationInGreyBracketsOnItsOwnLinesAndBlacksReplyNumbered)
{
    Fixture f;
    f.OpeningWithVariation();
    EXPECT_EQ(LineTexts(f.model), (std::vector<std::wstring>{L"1.e4|e5|2.Nf3", L"[|2.Bc4|]", L"2...Nc6"}));
    const CTextItem& open = f.model.GetItem(f.IndexOf(L"["));
    const CTextItem& close = f.model.GetItem(f.IndexOf(L"]"));
    const CTextItem& bc4 = f.model.GetItem(f.IndexOf(L"2.Bc4"));
    // The two brackets differ in their flags: 6 is 4 + 2 and 10 is 8 + 2. The inline round
    // brackets of the nested test carry the 2 alone.
    EXPECT_EQ(open.m_flags, 6u);
    EXPECT_EQ(close.m_flags, 10u);
    EXPECT_EQ(bc4.m_colour, NotationColour::Variation);
    EXPECT_EQ(open.m_colour, NotationColour::Variation);
    EXPECT_EQ(bc4.m_indent, 4);
    EXPECT_EQ(f.model.GetItem(f.IndexOf(L"2.Nf3")).m_colour, NotationColour::MainLine);
    // The current move (2...Nc6) is selected.
    EXPECT_EQ(f.model.GetSelectedItem()->m_text, L"2...Nc6");
}

// 2...Bc5 is an alternative to Nf6 inside the variation 2.Bc4, so it is one level deeper. It stays
// on the line of its parent, where a first-level variation begins a new one.
TEST(NotationModel, NestedVariationUsesRoundBracketsInline)
{
    Fixture f;
    Play(f.game, {"e2e4", "e7e5", "g1f3"});
    f.game.GoBack();
    f.game.EnterMoveWithAction(Legal(f.game, "f1c4"), MoveEntryAction::NewVariation, 0);
    Play(f.game, {"g8f6"});
    f.game.GoBack();
    f.game.EnterMoveWithAction(Legal(f.game, "f8c5"), MoveEntryAction::NewVariation, 0);
    EXPECT_EQ(LineTexts(f.model), (std::vector<std::wstring>{L"1.e4|e5|2.Nf3", L"[|2.Bc4|Nf6|(|2...Bc5|)|]"}));
    EXPECT_EQ(f.model.GetItem(f.IndexOf(L"(")).m_flags, 2u);
    EXPECT_EQ(f.model.GetItem(f.IndexOf(L")")).m_flags, 2u);
}

// With no result set, the move is the last item. Setting one puts an item with m_user1 of 0 behind
// the moves.
TEST(NotationModel, ResultItemOnlyForAKnownResult)
{
    Fixture f;
    Play(f.game, {"e2e4"});
    EXPECT_EQ(f.Texts(), std::vector<std::wstring>{L"1.e4"});
    f.game.SetResultAndNotify(GameResult::Draw, 0);
    const CTextItem& last = f.model.GetItem(f.model.GetItemCount() - 1);
    EXPECT_EQ(last.m_text, L"1/2");
    EXPECT_EQ(last.m_flags, 6u);
    EXPECT_EQ(last.m_user1, 0u);
    f.game.SetResultAndNotify(GameResult::WhiteWins, 0);
    // Fetched anew, because a change of the result may replace the item that the earlier reference
    // names.
    EXPECT_EQ(f.model.GetItem(f.model.GetItemCount() - 1).m_text, L"1-0");
}

// The list is filled in a different order from the one expected, so the sequence comes from the
// model: text before, move, evaluation, marks, medals, diagram, text after.
TEST(NotationModel, AnnotationItemsInOrderWithTheirColours)
{
    Fixture f;
    Play(f.game, {"e2e4"});
    CAnnotationList list;
    list.SetTextBefore(L"before", 0);
    list.SetTextAfter(L"after", 0);
    // 35 is in hundredths and 12 goes behind the slash, which gives "0.35/12".
    list.SetEval(35, 12, L"");
    list.SetMedals(3);
    list.SetDiagram(true);
    list.SetArrows({ArrowItem{}});
    f.game.SetCurrentMoveAnnotations(list);
    EXPECT_EQ(f.Texts(),
              (std::vector<std::wstring>{L"before", L"1.e4", L"0.35/12", L"<pic>", L"<pic>", L"\u25A6", L"after"}));
    EXPECT_EQ(f.model.GetItem(f.IndexOf(L"\u25A6")).m_colour, NotationColour::Comment);
    EXPECT_EQ(f.model.GetItem(f.IndexOf(L"after")).m_colour, NotationColour::Comment);
    EXPECT_EQ(f.model.GetItem(2).m_colour, NotationColour::Eval);
    EXPECT_EQ(f.model.GetItem(3).m_flags, 256u);                       // marks
    EXPECT_EQ(f.model.GetItem(4).m_image->GetSize(), (CSize{18, 12})); // medals
    // The big notation shows the diagram as a centred picture.
    f.model.SetDiagramsAsPictures(true);
    // The picture takes the place of the sign, so the diagram keeps index 5. Its kind is read out
    // of m_user2.
    const CTextItem& diagram = f.model.GetItem(5);
    EXPECT_EQ(KindOf(diagram.m_user2), NotationKind::DiagramPicture);
    EXPECT_EQ(diagram.m_flags, 156u);
    EXPECT_EQ(CheckTextItemLayout(f.model), "");
}

TEST(NotationModel, CommentCommandsThatAreNoTextAreNotShown)
{
    // Another program's commands stay in the comment, but the notation
    // shows only its words; a comment of commands alone shows nothing.
    Fixture f;
    Play(f.game, {"e2e4", "e7e5"});
    CAnnotationList list;
    list.SetTextBefore(L"[%timestamp 12]", 0);
    // Dropping both commands leaves " a quiet move"; the leading space goes as well.
    list.SetTextAfter(L"[%timestamp 31] a quiet [%mdl 8192]move", 0);
    f.game.SetCurrentMoveAnnotations(list);
    EXPECT_EQ(f.Texts(), (std::vector<std::wstring>{L"1.e4", L"e5", L"a quiet move"}));
    // The filter applies to display only: the game still holds the command. Index 1 of the line is
    // the second half-move, e5.
    EXPECT_EQ(f.game.GetMainLine()[1].m_annotations.GetTextBefore(), L"[%timestamp 12]");
}

// An open question shows a marker, its text and one line per answer. Once answered, only the
// marker remains, coloured by the points scored.
TEST(NotationModel, TrainingQuestionsShowTheirStateAndAnswersCallTheListener)
{
    Fixture f;
    CAnswers answers;
    f.model.AddAnswerListener(&answers);
    Play(f.game, {"e2e4"});
    CTrainingQuestion question;
    question.m_question = CTrainingText(L"What now?");
    question.m_kind = TrainingChoiceQuestion;
    question.AddAnswer({}, L"Attack", 5);
    question.AddAnswer({}, L"Defend", 0);
    CAnnotationList list;
    SetTrainingQuestion(list, question);
    f.game.SetCurrentMoveAnnotations(list);
    EXPECT_EQ(f.Texts(), (std::vector<std::wstring>{L"1.e4", L"***", L"What now?", L"Attack", L"Defend"}));
    EXPECT_EQ(f.model.GetItem(1).m_colour, 0u);
    EXPECT_EQ(LineTexts(f.model), (std::vector<std::wstring>{L"1.e4|***|What now?", L"Attack", L"Defend"}));

    // Clears the selection first, so the check after the tap proves that tapping an answer selects
    // nothing.
    f.model.SelectItem(nullptr);
    // Item 4 is "Defend", after the move, the marker, the question and "Attack". Answers count
    // from 0, so the listener gets ply 1 and answer 1.
    f.model.OnTap(f.Centre(4));
    // ASSERT ends the test here if no call came, before m_calls[0] is read.
    ASSERT_EQ(answers.m_calls.size(), 1u);
    EXPECT_EQ(answers.m_calls[0], std::make_tuple(&f.game.GetMainLine(), 1, 1));
    EXPECT_EQ(f.model.GetSelectedItem(), nullptr);

    // The same answered question with 5 points and with none: any score above zero is not tested,
    // only these two.
    for (const auto& [scored, colour] :
         {std::pair{5, NotationColour::Solved}, std::pair{0, NotationColour::NotSolved}}) {
        question.m_answered = 1;
        question.m_pointsScored = scored;
        SetTrainingQuestion(list, question);
        f.game.SetCurrentMoveAnnotations(list);
        EXPECT_EQ(f.Texts(), (std::vector<std::wstring>{L"1.e4", L"***"}));
        EXPECT_EQ(f.model.GetItem(1).m_colour, colour);
    }
}

TEST(NotationModel, TapsNavigateAndCommentsOfOtherMovesOnlyWithTheFlag)
{
    Fixture f;
    Play(f.game, {"e2e4", "e7e5", "g1f3"});
    // SetCurrentMoveAnnotations writes to the current move, so the game goes to 1.e4 first. It
    // then goes on to node 3, which makes "fine" the comment of another move when it is tapped.
    f.game.GoToNode(f.game.GetMainLine(), 1);
    CAnnotationList list;
    list.SetTextAfter(L"fine", 0);
    f.game.SetCurrentMoveAnnotations(list);
    f.game.GoToNode(f.game.GetMainLine(), 3);

    f.model.SetAnnotationItemsNavigate(false);
    f.model.OnTap(f.Centre(f.IndexOf(L"fine")));
    EXPECT_EQ(f.game.GetCurrentCount(), 3);
    f.model.SetAnnotationItemsNavigate(true);
    f.model.OnTap(f.Centre(f.IndexOf(L"fine")));
    EXPECT_EQ(f.game.GetCurrentCount(), 1);
    // The tap hit the comment, but the selection lands on the move that owns it.
    EXPECT_EQ(f.model.GetSelectedItem()->m_text, L"1.e4");

    f.model.OnTap(f.Centre(f.IndexOf(L"e5")));
    EXPECT_EQ(f.game.GetCurrentCount(), 2);
    EXPECT_EQ(f.model.GetSelectedItem()->m_text, L"e5");
    // Navigation elsewhere moves the selection; the start clears it.
    f.game.GoToNode(f.game.GetMainLine(), 0);
    EXPECT_EQ(f.model.GetSelectedItem(), nullptr);
}

// Guards the model's updates after edits: whatever list an edit leaves behind must equal the one
// built from scratch.
TEST(NotationModel, AfterEveryEditTheItemsEqualAFullRebuild)
{
    Fixture f;
    // Takes the snapshot and checks the layout before Rebuild, since afterwards the updated state
    // is gone. The selected text is copied for the same reason. Each step thus starts from a
    // freshly rebuilt list, and a failure belongs to the step named in the trace.
    auto expectRebuilt = [&](const char* step) {
        SCOPED_TRACE(step);
        const auto items = Records(f.model);
        const CTextItem* selected = f.model.GetSelectedItem();
        const std::wstring selectedText = selected ? selected->m_text : L"";
        EXPECT_EQ(CheckTextItemLayout(f.model), "");
        f.model.Rebuild();
        EXPECT_EQ(Records(f.model), items);
        EXPECT_EQ(f.model.GetSelectedItem() ? f.model.GetSelectedItem()->m_text : L"", selectedText);
    };
    Play(f.game, {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"});
    expectRebuilt("append");
    f.game.GoToNode(f.game.GetMainLine(), 3);
    // Node 3 is after 2.Nf3, so Nf6 is an alternative to 2...Nc6, and f3e5 then continues that
    // variation.
    f.game.EnterMoveWithAction(Legal(f.game, "g8f6"), MoveEntryAction::NewVariation, 0);
    Play(f.game, {"f3e5"});
    expectRebuilt("new variation");
    f.game.GoToNode(f.game.GetMainLine(), 4);
    f.game.EnterMoveWithAction(Legal(f.game, "f1c4"), MoveEntryAction::Overwrite, 0);
    expectRebuilt("overwrite");
    f.game.GoToNode(f.game.GetMainLine(), 2);
    f.game.EnterMoveWithAction(Legal(f.game, "d2d4"), MoveEntryAction::ReplaceNext, 0);
    expectRebuilt("new main line");
    f.game.GoToNode(f.game.GetMainLine(), 1);
    f.game.EnterMoveWithAction(Legal(f.game, "c7c5"), MoveEntryAction::NewVariation, 0);
    // Acts on the line of the current move, here the variation just begun with 1...c5.
    f.game.PromoteLine();
    expectRebuilt("promote");
    CAnnotationList list;
    // These 73 characters take 730 units at 10 each, more than the 600 given to Initialise, so the
    // item has to be split into several fragments.
    list.SetTextAfter(L"a comment that wraps over more than one line of the notation, long enough", 0);
    list.SetSymbols(0, 1, 0);
    f.game.SetCurrentMoveAnnotations(list);
    expectRebuilt("annotate");
    f.game.DeleteLine();
    expectRebuilt("delete line");
    f.game.GoToNode(f.game.GetMainLine(), 2);
    f.game.DeleteRemainingMoves();
    expectRebuilt("delete remaining");
}

// The fake has no answer here, so each opening counts as cancelled and the texts of 1.e4 remain
// for the later checks.
TEST(NotationModel, DoubleTapOpensTheSheetOnTheItemsPage)
{
    Fixture f;
    Play(f.game, {"e2e4", "e7e5"});
    f.game.GoToNode(f.game.GetMainLine(), 1);
    CAnnotationList list;
    list.SetTextBefore(L"pre", 0);
    list.SetTextAfter(L"post", 0);
    list.SetSymbols(0, 1, 2);
    f.game.SetCurrentMoveAnnotations(list);
    f.game.GoToNode(f.game.GetMainLine(), 2);

    // The comments belong to 1.e4 while e5 is current, so the page must follow the tapped item.
    f.model.OnDoubleTap(f.Centre(f.IndexOf(L"post")));
    f.model.OnDoubleTap(f.Centre(f.IndexOf(L"pre")));
    f.model.OnDoubleTap(f.Centre(f.IndexOf(L"e5")));
    ASSERT_EQ(f.sheet.m_requests.size(), 3u);
    EXPECT_EQ(f.sheet.m_requests[0].m_page, NotationSheetPage::TextAfter);
    EXPECT_EQ(f.sheet.m_requests[1].m_page, NotationSheetPage::TextBefore);
    EXPECT_EQ(f.sheet.m_requests[2].m_page, NotationSheetPage::Default); // the selected item
    EXPECT_EQ(f.sheet.m_requests[2].m_blackMove, true);

    // The current move there is 1.e4: its texts and symbols fill the sheet.
    f.game.GoToNode(f.game.GetMainLine(), 1);
    f.model.EditAnnotations(NotationSheetPage::TextBefore);
    // Refers into m_requests, which the next EditAnnotations extends and may move. The checks
    // after that call therefore use back() again.
    const CNotationSheetRequest& request = f.sheet.m_requests.back();
    EXPECT_EQ(request.m_textBefore, L"pre");
    EXPECT_EQ(request.m_textAfter, L"post");
    EXPECT_EQ(request.m_symbols, (std::array<int, 3>{0, 1, 2}));
    EXPECT_FALSE(request.m_symbolsDisabled);

    // At a line's start: the after-move page, symbols disabled.
    f.game.GoToNode(f.game.GetMainLine(), 0);
    f.model.EditAnnotations(NotationSheetPage::TextBefore);
    EXPECT_EQ(f.sheet.m_requests.back().m_page, NotationSheetPage::TextAfter);
    EXPECT_TRUE(f.sheet.m_requests.back().m_symbolsDisabled);
}

TEST(NotationModel, SheetResultLandsOnTheMoveItWasOpenedOnEvenAfterAnEngineReply)
{
    Fixture f;
    Play(f.game, {"e2e4"});
    CAnnotationList edited;
    edited.SetTextAfter(L"edited", 0);
    f.sheet.m_answer = edited;
    // The engine's reply arrives while the modal sheet is open.
    f.sheet.m_whileOpen = [&] { Play(f.game, {"e7e5"}); };
    // By the time the sheet returns, e5 is the current move. The edit must still go to index 0,
    // the move that was current when the sheet opened.
    f.model.EditAnnotations();
    EXPECT_EQ(f.game.GetMainLine()[0].m_annotations.GetTextAfter(), L"edited");
    EXPECT_FALSE(f.game.GetMainLine()[1].m_annotations.HasTextAfter());
    EXPECT_EQ(f.Texts(), (std::vector<std::wstring>{L"1.e4", L"edited", L"e5"}));

    // A cancelled sheet changes nothing.
    f.sheet.m_answer.reset();
    // Left in place, the callback would try to play e7e5 a second time.
    f.sheet.m_whileOpen = nullptr;
    f.model.EditAnnotations();
    EXPECT_FALSE(f.game.GetMainLine()[1].m_annotations.HasTextAfter());
}

} // namespace
} // namespace talvorn

// The engine's move selection: rows of the legal moves, ticks, the three
// selection commands and their enabling, OK only with a ticked move.
#include "dialogs/MoveSelectionForm.h"

#include "core/chess/MoveTextFormatter.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace talvorn;

namespace {

// A null `fen` stands for the start position. A FEN that cannot be read only records a failure,
// and the form is still built from whatever the position then holds. `selected` are the moves
// ticked from the outset.
CMoveSelectionForm FormOf(const wchar_t* fen, std::vector<ChessMove> selected = {})
{
    CPosition position;
    if (fen == nullptr)
        position.SetStartPosition();
    else
        EXPECT_TRUE(position.ReadFEN(fen));
    return CMoveSelectionForm(position, CMoveSelectionForm::LegalMovesOf(position), std::move(selected));
}

std::vector<std::wstring> Texts(const CMoveSelectionForm& form)
{
    CMoveTextFormatter formatter;
    std::vector<std::wstring> texts;
    // Texts are pushed in row order, so `texts[row]` belongs to `GetLegal()[row]`; the promotion
    // test relies on that.
    for (int row = 0; row < form.GetRowCount(); ++row)
        texts.push_back(form.RowText(row, formatter));
    return texts;
}

} // namespace

TEST(MoveSelectionForm, InvertKeepsTheUntickedMovesInRowOrder)
{
    CMoveSelectionForm form = FormOf(nullptr);
    // Sixteen pawn moves and four knight moves. This has to be an ASSERT, as the loop below
    // indexes the legal moves up to 19.
    ASSERT_EQ(form.GetRowCount(), 20);
    for (int row : {2, 11, 17})
        form.TickRow(row, true);
    ASSERT_TRUE(form.RunCommand(ID_INVERT_SELECTION));
    ASSERT_EQ(form.GetSelected().size(), 17u);
    std::vector<ChessMove> expected;
    // Built by walking the rows upwards, so comparing the vectors checks the order of the 17 moves
    // as well as which they are.
    for (int row = 0; row < 20; ++row)
        if (row != 2 && row != 11 && row != 17) expected.push_back(form.GetLegal()[static_cast<size_t>(row)]);
    EXPECT_EQ(form.GetSelected(), expected);
    EXPECT_FALSE(form.IsRowTicked(11));
    EXPECT_TRUE(form.IsRowTicked(12));
}

TEST(MoveSelectionForm, CommandsAreEnabledByWhatIsTicked)
{
    CMoveSelectionForm form = FormOf(nullptr);
    // none ticked: Select none and OK wait, the two others are there
    EXPECT_EQ(form.CommandState(ID_SELECT_NO_ITEMS), 0);
    EXPECT_EQ(form.CommandState(ID_SELECT_ALL_ITEMS), 1);
    EXPECT_EQ(form.CommandState(ID_INVERT_SELECTION), 1);
    EXPECT_FALSE(form.CanConfirm());

    form.RunCommand(ID_SELECT_ALL_ITEMS);
    EXPECT_EQ(form.GetSelected(), form.GetLegal());
    EXPECT_EQ(form.CommandState(ID_SELECT_ALL_ITEMS), 0);
    EXPECT_EQ(form.CommandState(ID_SELECT_NO_ITEMS), 1);
    EXPECT_TRUE(form.CanConfirm());

    // One cleared row is enough to make Select all available again.
    form.TickRow(5, false);
    EXPECT_EQ(form.CommandState(ID_SELECT_ALL_ITEMS), 1);
    form.RunCommand(ID_SELECT_NO_ITEMS);
    EXPECT_TRUE(form.GetSelected().empty());
    EXPECT_FALSE(form.CanConfirm());
    // 1 is none of the three selection commands: its state is -1, distinct from 0 for a disabled
    // one, and running it reports false.
    EXPECT_EQ(form.CommandState(1), -1);
    EXPECT_FALSE(form.RunCommand(1));

    // a search move of another position ticks no row and does not count
    CMoveSelectionForm stale = FormOf(nullptr, {ChessMove(0, 7)});
    EXPECT_EQ(stale.CountTicked(), 0);
    EXPECT_FALSE(stale.CanConfirm());
}

TEST(MoveSelectionForm, TickingTwiceAddsOnceAndClearingRemovesTheMove)
{
    CMoveSelectionForm form = FormOf(nullptr);
    form.TickRow(3, true);
    form.TickRow(7, true);
    // Row 3 is ticked already. A second entry for it would make the size 3 here and would outlive
    // a single clearing below.
    form.TickRow(3, true);
    ASSERT_EQ(form.GetSelected().size(), 2u);
    form.TickRow(3, false);
    ASSERT_EQ(form.GetSelected().size(), 1u);
    EXPECT_EQ(form.GetSelected()[0], form.GetLegal()[7]);
    // Row 3 is clear by now, and -1 and 20 lie just outside the rows 0 to 19, so none of these
    // calls may touch the one move left, that of row 7.
    form.TickRow(3, false);
    form.TickRow(-1, true);
    form.TickRow(20, true);
    EXPECT_EQ(form.GetSelected().size(), 1u);
}

TEST(MoveSelectionForm, EachPromotionPieceIsARowAndAnEntryOfItsOwn)
{
    CMoveSelectionForm form = FormOf(L"7k/P7/8/8/8/8/8/K7 w - - 0 1");
    const std::vector<std::wstring> texts = Texts(form);
    std::vector<int> promotions;
    // The king's moves carry promotion 0 and are passed over.
    for (int row = 0; row < form.GetRowCount(); ++row)
        if (form.GetLegal()[static_cast<size_t>(row)].promotion != 0) promotions.push_back(row);
    ASSERT_EQ(promotions.size(), 4u);
    std::vector<std::wstring> promotionTexts;
    for (int row : promotions)
        promotionTexts.push_back(texts[static_cast<size_t>(row)]);
    // Sorted so that the test does not depend on the order in which the promotion pieces are
    // generated.
    std::sort(promotionTexts.begin(), promotionTexts.end());
    EXPECT_EQ(promotionTexts, (std::vector<std::wstring>{L"a8=B", L"a8=N", L"a8=Q+", L"a8=R+"}));

    // These moves share both squares, a7 and a8, and differ in the piece alone, so telling ticked
    // rows apart must take the piece into account.
    form.TickRow(promotions[0], true);
    form.TickRow(promotions[1], true);
    EXPECT_EQ(form.GetSelected().size(), 2u);
    EXPECT_TRUE(form.IsRowTicked(promotions[1]));
    EXPECT_FALSE(form.IsRowTicked(promotions[2]));
}

TEST(MoveSelectionForm, RowTextsAreShortAlgebraicWithDisambiguationAndMate)
{
    // two rooks reach d1; Ra8 mates
    const std::vector<std::wstring> texts = Texts(FormOf(L"7k/6pp/8/8/8/8/1K6/R6R w - - 0 1"));
    // The rooks on a1 and h1 both see d1 along an empty first rank, so the file letter has to
    // separate them. After Ra8 the king on h8 is shut in by its own pawns on g7 and h7, hence the
    // #. Kc2 needs neither mark.
    for (const wchar_t* move : {L"Rad1", L"Rhd1", L"Ra8#", L"Kc2"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), move), texts.end()) << move;
}

// The board's input machine, fed with points on a board of 40-pixel squares.
#include "views/board/BoardInput.h"

#include "core/chess/AnnotationList.h"
#include "core/chess/CoordinateMove.h"
#include "core/chess/Game.h"
#include "core/chess/MoveNode.h"
#include "views/board/BoardMarks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace talvorn;

namespace {

constexpr int kSize = 40;
constexpr const wchar_t* kStart = L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

ChessMove Move(const char* text)
{
    ChessMove move;
    ParseCoordinateMove(text, move);
    return move;
}

int Square(const char* name) { return (name[0] - 'a') * 8 + (name[1] - '1'); }

class RecordingSink : public CBoardMoveSink {
public:
    bool OnBoardMove(const ChessMove& move) override
    {
        m_moves.push_back(move);
        if (m_input != nullptr) m_idleWhenTold.push_back(m_input->IsIdle());
        return m_answer;
    }
    std::vector<ChessMove> m_moves;
    // Whether the input was idle when the sink heard each move (a sink may
    // open a modal box over the board).
    const CBoardInput* m_input = nullptr;
    std::vector<bool> m_idleWhenTold;
    bool m_answer = true;
};

// Answers the promotion question with a fixed piece type (0 cancels).
class ScriptedPromotion : public IPromotionPrompt {
public:
    std::optional<int> AskPromotionPiece(int colour) override
    {
        ++asked;
        if (promoteTo == 0) return std::nullopt;
        return colour * 8 + promoteTo;
    }
    int asked = 0;
    int promoteTo = kRook;
};

class BoardInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_input.m_squareSize = kSize;
        m_input.m_legalSink = &m_legal;
        m_input.m_illegalSink = &m_illegal;
        m_input.m_promotionPrompt = &m_promotion;
        m_legal.m_input = &m_input;
    }
    // The centre of a square in client pixels.
    CPoint Centre(const char* square) const
    {
        const CPoint corner = m_input.SquareTopLeft(Square(square));
        return {corner.x + kSize / 2, corner.y + kSize / 2};
    }
    CBoardInput::Press Press(const char* square, const CPosition& position)
    {
        const CPoint p = Centre(square);
        return m_input.OnPress(p.x, p.y, position);
    }
    CBoardInput::Release Release(const char* square, const CPosition& position)
    {
        const CPoint p = Centre(square);
        return m_input.OnRelease(p.x, p.y, position);
    }
    CBoardInput::Release Tap(const char* square, const CPosition& position)
    {
        Press(square, position);
        return Release(square, position);
    }
    CBoardInput::Release Drag(const char* from, const char* to, const CPosition& position)
    {
        Press(from, position);
        const CPoint p = Centre(to);
        m_input.OnMove(p.x, p.y);
        return Release(to, position);
    }

    CBoardInput m_input;
    RecordingSink m_legal;
    RecordingSink m_illegal;
    ScriptedPromotion m_promotion;
};

TEST_F(BoardInputTest, EveryWayOfEnteringAMoveHandsItToTheLegalSink)
{
    const CPosition start(kStart);
    struct Case {
        const char* name;
        bool singleClick;
        std::vector<std::pair<const char*, const char*>> steps; // press square, release square
    };
    const std::vector<Case> cases = {
        {"drag", true, {{"e2", "e4"}}},
        {"tap piece then target", true, {{"e2", "e2"}, {"e4", "e4"}}},
        {"tap target then piece", false, {{"e4", "e4"}, {"e2", "e2"}}},
        {"press on target, release on piece", true, {{"e4", "e2"}}},
    };
    int redraws = 0;
    m_input.m_beforeMoveSent = [&] { ++redraws; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_legal.m_moves.clear();
        m_legal.m_idleWhenTold.clear();
        redraws = 0;
        m_input.Reset();
        m_input.m_options.m_singleClick = c.singleClick;
        CBoardInput::Release last = CBoardInput::Release::Ignored;
        for (const auto& [press, release] : c.steps) {
            Press(press, start);
            last = Release(release, start);
        }
        EXPECT_EQ(last, CBoardInput::Release::Accepted);
        ASSERT_EQ(m_legal.m_moves.size(), 1u);
        EXPECT_EQ(m_legal.m_moves[0], Move("e2e4"));
        EXPECT_TRUE(m_illegal.m_moves.empty());
        // The board showed the game's position, no picked piece, before the sink heard it.
        EXPECT_EQ(m_legal.m_idleWhenTold, std::vector<bool>{true});
        EXPECT_EQ(redraws, 1);
    }
}

// A piece picked by a tap shows its square and legal targets until the move
// or the cancel; a press shows nothing of the kind (the window lifts the piece).
TEST_F(BoardInputTest, ATapPickedPieceShowsItsSquareAndTargets)
{
    const CPosition start(kStart);
    uint32_t colours[64];
    EXPECT_EQ(Tap("g1", start), CBoardInput::Release::Redraw);
    ASSERT_TRUE(m_input.TapPickColours(start, colours));
    for (int square = 0; square < 64; ++square) {
        const bool target = square == Square("f3") || square == Square("h3");
        const uint32_t expected = square == Square("g1") ? 0x00FFFFu : target ? 0x00FF00u : 0u;
        EXPECT_EQ(colours[square], expected) << square;
    }
    m_input.m_options.m_legalMoveHighlight = false;
    ASSERT_TRUE(m_input.TapPickColours(start, colours));
    EXPECT_EQ(colours[Square("f3")], 0u);
    EXPECT_EQ(colours[Square("g1")], 0x00FFFFu) << "the picked piece is marked all the same";

    EXPECT_EQ(Tap("f3", start), CBoardInput::Release::Accepted);
    EXPECT_FALSE(m_input.TapPickColours(start, colours)) << "gone with the move";
    Press("g1", start);
    EXPECT_FALSE(m_input.TapPickColours(start, colours)) << "a press lifts the piece instead";
    m_input.Reset();
    m_input.m_mayMove[0] = false;
    Tap("g1", start);
    EXPECT_FALSE(m_input.TapPickColours(start, colours));
}

TEST_F(BoardInputTest, SingleClickPlaysTheOnlyMoveOfAPieceOrOntoASquare)
{
    const CPosition lonePawn(L"4k3/8/8/8/P7/8/8/4K3 w - - 0 1");
    EXPECT_EQ(Tap("a4", lonePawn), CBoardInput::Release::Accepted);
    m_input.Reset(); // as the game's change does
    const CPosition start(kStart);
    EXPECT_EQ(Tap("e3", start), CBoardInput::Release::Accepted); // only e2-e3 reaches e3
    ASSERT_EQ(m_legal.m_moves.size(), 2u);
    EXPECT_EQ(m_legal.m_moves[0], Move("a4a5"));
    EXPECT_EQ(m_legal.m_moves[1], Move("e2e3"));

    // Two moves reach f3 and the pawn on e2 has two: nothing is played, the tap stays pending or selected.
    EXPECT_EQ(Tap("f3", start), CBoardInput::Release::Redraw);
    EXPECT_EQ(m_input.m_pending, Square("f3"));
    m_input.Reset();
    EXPECT_EQ(Tap("e2", start), CBoardInput::Release::Redraw);
    EXPECT_EQ(m_input.m_selected, Square("e2"));
    EXPECT_EQ(m_legal.m_moves.size(), 2u);

    // Off, a tap on the lone pawn only selects it.
    m_input.Reset();
    m_input.m_options.m_singleClick = false;
    EXPECT_EQ(Tap("a4", lonePawn), CBoardInput::Release::Redraw);
    EXPECT_EQ(m_input.m_selected, Square("a4"));
    EXPECT_EQ(m_legal.m_moves.size(), 2u);
}

TEST_F(BoardInputTest, PromotionAsksForThePieceOnlyWhenTheMoveIsUnambiguous)
{
    // Only the advance: four candidates that differ by the piece, one question.
    const CPosition advance(L"4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(Tap("a7", advance), CBoardInput::Release::Accepted);
    EXPECT_EQ(m_promotion.asked, 1);
    ASSERT_EQ(m_legal.m_moves.size(), 1u);
    EXPECT_EQ(m_legal.m_moves[0], ChessMove(Square("a7"), Square("a8"), kRook));

    // With a capture as well: no question, nothing played.
    const CPosition capture(L"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    m_input.Reset();
    EXPECT_EQ(Tap("a7", capture), CBoardInput::Release::Redraw);
    EXPECT_EQ(m_promotion.asked, 1);
    EXPECT_EQ(m_legal.m_moves.size(), 1u);

    // Dragged onto the capture square; then a cancelled question enters nothing.
    EXPECT_EQ(Drag("a7", "b8", capture), CBoardInput::Release::Accepted);
    EXPECT_EQ(m_legal.m_moves.back(), ChessMove(Square("a7"), Square("b8"), kRook));
    m_promotion.promoteTo = 0;
    EXPECT_EQ(Drag("a7", "a8", capture), CBoardInput::Release::Redraw);
    EXPECT_EQ(m_legal.m_moves.size(), 2u);
    EXPECT_TRUE(m_illegal.m_moves.empty());

    // Without a prompt the question counts as cancelled.
    m_input.m_promotionPrompt = nullptr;
    EXPECT_EQ(Drag("a7", "a8", capture), CBoardInput::Release::Redraw);
    EXPECT_EQ(m_legal.m_moves.size(), 2u);

    // Always queen: no question at all; a black pawn promotes to a black queen.
    m_input.m_options.m_alwaysQueen = true;
    const int asked = m_promotion.asked;
    EXPECT_EQ(Drag("a7", "a8", capture), CBoardInput::Release::Accepted);
    EXPECT_EQ(m_legal.m_moves.back(), ChessMove(Square("a7"), Square("a8"), kQueen));
    m_input.m_mayMove[1] = true;
    const CPosition blackPawn(L"4k3/8/8/8/8/8/p7/4K3 b - - 0 1");
    EXPECT_EQ(Drag("a2", "a1", blackPawn), CBoardInput::Release::Accepted);
    EXPECT_EQ(m_legal.m_moves.back(), ChessMove(Square("a2"), Square("a1"), kQueen | kBlack));
    EXPECT_EQ(m_promotion.asked, asked);

    // A promotion whose queen form is illegal (the pawn is blocked) is dropped without the illegal sink.
    const CPosition blocked(L"1r2k3/1P6/8/8/8/8/8/1K6 w - - 0 1");
    const size_t before = m_legal.m_moves.size();
    EXPECT_EQ(Drag("b7", "b8", blocked), CBoardInput::Release::Redraw);
    EXPECT_EQ(m_legal.m_moves.size(), before);
    EXPECT_TRUE(m_illegal.m_moves.empty());
}

TEST_F(BoardInputTest, CastlingByKingOntoRookRookOntoKingOrTheKingsOwnMove)
{
    m_input.m_mayMove[1] = true;
    const CPosition white(L"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const CPosition black(L"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    struct Case {
        const CPosition* position;
        const char* from;
        const char* to;
        const char* entered;
    };
    const Case cases[] = {
        {&white, "h1", "e1", "e1g1"}, {&white, "e1", "h1", "e1g1"}, {&white, "e1", "g1", "e1g1"},
        {&white, "a1", "e1", "e1c1"}, {&white, "e1", "a1", "e1c1"}, {&black, "h8", "e8", "e8g8"},
        {&black, "e8", "a8", "e8c8"}, {&black, "a8", "e8", "e8c8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + c.to);
        m_legal.m_moves.clear();
        EXPECT_EQ(Drag(c.from, c.to, *c.position), CBoardInput::Release::Accepted);
        ASSERT_EQ(m_legal.m_moves.size(), 1u);
        EXPECT_EQ(m_legal.m_moves[0], Move(c.entered));
    }
    // Without the right the rook stays where it is: a drop onto an own piece enters nothing.
    const CPosition noRights(L"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");
    EXPECT_FALSE(CBoardInput::IsKingOntoRook(noRights, Square("h1"), Square("e1")));
    EXPECT_TRUE(CBoardInput::IsKingOntoRook(white, Square("a1"), Square("e1")));
    EXPECT_FALSE(CBoardInput::IsKingOntoRook(white, Square("h8"), Square("e8"))); // Black's pair, White to move
    m_legal.m_moves.clear();
    EXPECT_EQ(Drag("h1", "e1", noRights), CBoardInput::Release::Redraw);
    EXPECT_TRUE(m_legal.m_moves.empty());
    EXPECT_TRUE(m_input.IsIdle());
}

TEST_F(BoardInputTest, RefusedAndIgnoredInput)
{
    const CPosition start(kStart);
    // Illegal: to the illegal sink, not accepted.
    EXPECT_EQ(Drag("e2", "e5", start), CBoardInput::Release::Redraw);
    ASSERT_EQ(m_illegal.m_moves.size(), 1u);
    EXPECT_EQ(m_illegal.m_moves[0], Move("e2e5"));
    EXPECT_TRUE(m_legal.m_moves.empty());

    // A sink that refuses: not accepted.
    m_legal.m_answer = false;
    EXPECT_EQ(Drag("e2", "e4", start), CBoardInput::Release::Redraw);
    m_input.m_legalSink = nullptr;
    EXPECT_EQ(Tap("e3", start), CBoardInput::Release::Redraw);
    m_input.m_legalSink = &m_legal;
    m_legal.m_answer = true;
    m_input.Reset();

    // Black to move while the user plays White: press and release ignored.
    const CPosition blackToMove(L"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(Press("e7", blackToMove), CBoardInput::Press::Ignored);
    EXPECT_EQ(Release("e5", blackToMove), CBoardInput::Release::Ignored);
    EXPECT_TRUE(m_input.IsIdle());

    // Presses off the board do nothing; a release off the board clears the selection.
    for (const CPoint p : {CPoint{-1, 10}, CPoint{10, -1}, CPoint{8 * kSize, 10}, CPoint{10, 8 * kSize}})
        EXPECT_EQ(m_input.OnPress(p.x, p.y, start), CBoardInput::Press::Ignored);
    EXPECT_TRUE(m_input.IsIdle());
    EXPECT_EQ(Press("e2", start), CBoardInput::Press::PiecePicked);
    EXPECT_EQ(m_input.OnRelease(8 * kSize + 3, 5, start), CBoardInput::Release::Redraw);
    EXPECT_TRUE(m_input.IsIdle());

    // Without squares (a window under 8 pixels) there is no input.
    m_input.m_squareSize = 0;
    EXPECT_EQ(m_input.OnPress(0, 0, start), CBoardInput::Press::Ignored);
    EXPECT_EQ(m_input.OnRelease(0, 0, start), CBoardInput::Release::Redraw);
    EXPECT_EQ(m_legal.m_moves.size(), 1u); // only the refused e2-e4
}

TEST_F(BoardInputTest, SquaresUnderThePointerFollowTheOrientation)
{
    EXPECT_EQ(m_input.SquareAt(0, 0), Square("a8"));
    EXPECT_EQ(m_input.SquareAt(8 * kSize - 1, 8 * kSize - 1), Square("h1"));
    m_input.m_orientation = 1;
    EXPECT_EQ(m_input.SquareAt(0, 0), Square("h1"));
    EXPECT_EQ(m_input.SquareAt(41, 8 * kSize - 1), Square("g8"));
    // The grab offset keeps the pointer's place inside the picked square.
    m_input.m_orientation = 0;
    const CPosition start(kStart);
    EXPECT_EQ(m_input.OnPress(4 * kSize + 7, 6 * kSize + 9, start), CBoardInput::Press::PiecePicked);
    EXPECT_EQ(m_input.m_grab, (CPoint{7, 9}));
    EXPECT_EQ(m_input.m_draggedPiece, kPawn);
}

TEST_F(BoardInputTest, PickedPieceColoursItsLegalTargets)
{
    const CPosition start(kStart);
    uint32_t colours[64];
    m_input.PickColours(start, Square("g1"), colours);
    for (int square = 0; square < 64; ++square) {
        const bool target = square == Square("f3") || square == Square("h3");
        EXPECT_EQ(colours[square], target ? 0x00FF00u : 0u) << square;
    }
    // With threatened squares the exchange outcome decides: Qd1-d7 loses the queen (red), e2-e4 is safe.
    const CPosition open(L"rnbqkbnr/pppppppp/8/8/8/8/PPP2PPP/RNBQKBNR w KQkq - 0 1");
    m_input.m_options.m_threatenedSquares = true;
    m_input.PickColours(open, Square("d1"), colours);
    EXPECT_EQ(colours[Square("d7")], 0x0000FFu);
    EXPECT_EQ(colours[Square("d3")], 0x00FF00u);
    m_input.m_options.m_legalMoveHighlight = false;
    m_input.PickColours(open, Square("d1"), colours);
    EXPECT_EQ(colours[Square("d3")], 0u);
}

TEST(BoardMarks, LastMoveArrowShowsTheOpponentsMoveAndAnnotatedMarksFollow)
{
    CGame game;
    game.EnterMove(Move("e2e4"));
    const CBoardOptions options;
    const bool white[2] = {true, false};
    const bool both[2] = {true, true};
    EXPECT_EQ(ComputeBoardMarks(game, options, white).m_arrowCount, 0); // the user's own move
    const CBoardMarks all = ComputeBoardMarks(game, options, both);
    ASSERT_EQ(all.m_arrowCount, 1);
    EXPECT_EQ(all.m_arrows[0], Move("e2e4"));
    EXPECT_EQ(all.m_arrowColours[0], kLastMoveArrowColour);
    game.EnterMove(Move("e7e5"));
    EXPECT_EQ(ComputeBoardMarks(game, options, white).m_arrowCount, 1); // the engine's move

    // Forty annotated arrows after the last move: cut to 32 in all. Coloured squares override threats.
    std::vector<ArrowItem> arrows(40, ArrowItem{Move("a1a8"), ColourRed});
    game.GetCurrentMove().m_annotations.SetArrows(arrows);
    game.GetCurrentMove().m_annotations.SetColouredSquares({{ColourGreen, Square("e5")}});
    CBoardOptions threats;
    threats.m_threatenedSquares = true;
    const CBoardMarks marks = ComputeBoardMarks(game, threats, white);
    EXPECT_EQ(marks.m_arrowCount, kMaxBoardArrows);
    EXPECT_EQ(marks.m_arrowColours[1], ColourValueOf(ColourRed));
    EXPECT_EQ(marks.m_squareColours[static_cast<size_t>(Square("e5"))], ColourValueOf(ColourGreen));
    CBoardOptions none;
    none.m_lastMoveArrow = false;
    EXPECT_EQ(ComputeBoardMarks(game, none, white).m_arrows[0], Move("a1a8"));
}

} // namespace

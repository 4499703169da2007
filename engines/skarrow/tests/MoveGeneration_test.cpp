// Generation order and the edge cases of the generators and of IsPlausibleMove.
#include <gtest/gtest.h>

#include "engines/skarrow/MoveGeneration.h"
#include "engines/skarrow/tests/SkarrowTestSupport.h"

namespace skarrow::move_generation_test {
namespace {

using namespace skarrow::testing;
using Texts = std::vector<std::string>;

Texts Captures(SearchBlock& block, int side)
{
    return MoveTexts([&](SearchMove* list) { return GenCaptureMoves(block, 1, side, list); });
}
Texts Quiets(SearchBlock& block, int side)
{
    return MoveTexts([&](SearchMove* list) { return GenQuietMoves(block, 1, side, list); });
}
Texts Evasions(SearchBlock& block, int side)
{
    return MoveTexts([&](SearchMove* list) { return GenEvasionMoves(block, 1, side, list); });
}
Texts Checks(SearchBlock& block, int side)
{
    return MoveTexts([&](SearchMove* list) { return GenCheckingMoves(block, 1, side, list); });
}

Texts Prefix(const Texts& texts, size_t count)
{
    return Texts(texts.begin(), texts.begin() + std::min(count, texts.size()));
}

TEST(SkarrowGeneration, OrderFollowsTheSideToMove)
{
    auto block = NewBlock();
    ASSERT_EQ(LoadFen(*block, "startpos"), kWhite);
    EXPECT_EQ(Prefix(Quiets(*block, kWhite), 4), (Texts{"g1h3", "g1f3", "b1c3", "b1a3"}));
    const Texts white = Quiets(*block, kWhite);
    EXPECT_EQ(Texts(white.begin() + 4, white.begin() + 6), (Texts{"h2h4", "g2g4"})); // double pushes first
    EXPECT_EQ(white.back(), "a2a3");
    ASSERT_EQ(LoadFen(*block, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"), kBlack);
    EXPECT_EQ(Prefix(Quiets(*block, kBlack), 4), (Texts{"b8a6", "b8c6", "g8f6", "g8h6"}));

    // Captures: pieces, then queen promotion pushes, then pawn captures
    // towards one diagonal and then the other.
    ASSERT_EQ(LoadFen(*block, "1n2k3/P1P5/8/8/8/2p1p3/3P4/4K3 w - - 0 1"), kWhite);
    EXPECT_EQ(Captures(*block, kWhite), (Texts{"a7a8q", "c7c8q", "c7b8q", "d2c3", "a7b8q", "d2e3"}));
    // A push to the last rank: queen among the captures, the others among the quiet moves, once each.
    const Texts quiet = Quiets(*block, kWhite);
    for (const char* text : {"a7a8r", "a7a8b", "a7a8n", "a7b8r", "a7b8b", "a7b8n", "c7b8n"})
        EXPECT_EQ(std::count(quiet.begin(), quiet.end(), text), 1) << text;
    EXPECT_EQ(std::count(quiet.begin(), quiet.end(), "a7a8q"), 0);
}

TEST(SkarrowGeneration, CastlingNeedsEmptyAndUnattackedSquares)
{
    struct Case {
        const char* fen;
        bool kingSide, queenSide;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
        {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", true, false},  // b1 occupied
        {"r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1", false, true},  // g1 occupied
        {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", false, true}, // f1 attacked
        {"r3k2r/8/8/8/8/8/3r4/R3K2R w KQkq - 0 1", true, false}, // d1 attacked
        {"r3k2r/8/8/8/8/8/1r6/R3K2R w KQkq - 0 1", true, true},  // b1 attacked does not matter
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        auto block = NewBlock();
        ASSERT_EQ(LoadFen(*block, c.fen), kWhite);
        const Texts quiet = Quiets(*block, kWhite);
        EXPECT_EQ(std::count(quiet.begin(), quiet.end(), "e1g1"), c.kingSide);
        EXPECT_EQ(std::count(quiet.begin(), quiet.end(), "e1c1"), c.queenSide);
        EXPECT_EQ(IsPlausibleMove(*block, 1, kWhite, MakeSearchMove(4, 6, kKing)), c.kingSide);
        EXPECT_EQ(IsPlausibleMove(*block, 1, kWhite, MakeSearchMove(4, 2, kKing)), c.queenSide);
    }
}

TEST(SkarrowGeneration, Evasions)
{
    struct Case {
        const char* fen;
        Texts moves; // sorted
    };
    const Case cases[] = {
        // Double check: king moves only, not along the rook's file.
        {"4r1k1/8/8/8/8/8/3n4/R3K3 w - - 0 1", {"e1d1", "e1f2", "e1xd2"}},
        // The checking pawn taken en passant.
        {"8/8/8/3pP3/4K3/8/8/7k w - d6 0 1", {"e4d3", "e4d4", "e4e3", "e4f3", "e4f4", "e4f5", "e4xd5", "e5d6"}},
        // A pinned pawn can not take the checker.
        {"k3r3/8/8/8/8/3n4/4P3/4K3 w - - 0 1", {"e1d1", "e1d2", "e1f1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        auto block = NewBlock();
        const int side = LoadFen(*block, c.fen);
        ASSERT_GE(side, 0);
        Texts expected;
        for (std::string text : c.moves) {
            if (text.size() == 5) text.erase(2, 1);
            expected.push_back(text);
        }
        EXPECT_EQ(Sorted(Evasions(*block, side)), Sorted(expected));
    }
}

TEST(SkarrowGeneration, CheckingMovesDirectAndDiscovered)
{
    auto block = NewBlock();
    // Knight b5 blocks bishop a4 and bishop e4 blocks rook e1 from the king on e8.
    ASSERT_EQ(LoadFen(*block, "4k3/8/5P2/1N6/B3B3/8/7K/4R3 w - - 0 1"), kWhite);
    EXPECT_EQ(Checks(*block, kWhite), (Texts{"b5c7", "b5d6", "e4g6", "e4c6", "f6f7", // direct
                                             "b5a7", "b5d4", "b5c3", "b5a3",         // discovered diagonal
                                             "e4a8", "e4h7", "e4b7", "e4f5", "e4d5", "e4f3",
                                             "e4d3", "e4g2", "e4c2", "e4h1", "e4b1"})); // discovered file
}

TEST(SkarrowPlausibleMove, RejectsMovesThatNoLongerFit)
{
    auto block = NewBlock();
    ASSERT_EQ(LoadFen(*block, "4k3/8/8/3p4/4P3/8/8/R3K2R w KQ - 0 1"), kWhite);
    struct Case {
        SearchMove move;
        bool plausible;
    };
    const int e4 = SquareFromText("e4"), d5 = SquareFromText("d5");
    const Case cases[] = {
        {MakeSearchMove(e4, d5, kPawn, kPawn), true},
        {MakeSearchMove(e4, d5, kPawn, kKnight), false}, // captured field does not match
        {MakeSearchMove(e4, e4 + 8, kPawn), true},
        {MakeSearchMove(e4, e4 + 16, kPawn), false}, // not from the second rank
        {MakeSearchMove(0, 3, kRook), true},
        {MakeSearchMove(0, 5, kRook), false},         // e1 between
        {MakeSearchMove(0, 3, kBishop), false},       // wrong kind on the square
        {MakeSearchMove(4, 60, kKing, kKing), false}, // a king is never captured
        {MakeSearchMove(d5, d5 - 8, kPawn), false},   // not the side's man
        {0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlausibleMove(*block, 1, kWhite, c.move), c.plausible) << MoveText(c.move);
}

} // namespace
} // namespace skarrow::move_generation_test

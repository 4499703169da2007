#include "core/chess/Game.h"
#include "core/pgn/PgnGame.h"
#include "core/pgn/PgnPositionScan.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace talvorn;

namespace {

// Every position of the line and its variations.
void CollectPositions(const CMoveLine& line, CPosition position, std::vector<CPosition>& out)
{
    for (int i = 0; i < line.GetSize(); ++i) {
        const CMoveNode& node = line[i];
        for (int v = 0; v < node.GetVariationCount(); ++v)
            CollectPositions(*node.GetVariation(v), position, out);
        CMoveUndo undo;
        position.MakeMove(node.GetMove(), undo);
        out.push_back(position);
    }
}

} // namespace

TEST(PgnPositionScan, AgreesWithTheBuiltGamesSearchForEveryPositionOfEveryGame)
{
    const wchar_t* games[] = {
        // Variations, nested ones, and a variation on a capture that ends its line.
        L"1. e4 e5 (1... c5 2. Nf3 (2. d4 cxd4) d6) 2. Nf3 Nc6 3. Bb5 a6 4. Bxc6 (4. Ba4 Nf6) dxc6 5. O-O *",
        // The same position by another order of moves.
        L"1. Nf3 Nc6 2. e4 e5 3. Bb5 *",
        // A move that matches no legal move is left out and the line read on.
        L"1. d4 Ke6 d5 2. c4 e6 3. Nc3 Nf6 *",
        // A start from a FEN tag, Black to move.
        L"[FEN \"4k3/4p3/8/8/8/8/4P3/4K3 b - - 0 30\"]\n\n30... e5 31. e4 Kd7 (31... Ke7 32. Kd2) *",
        // A variation before any move and an empty one are ignored.
        L"(1. c4) 1. c4 () e5 2. Nc3 Nf6 3. g3 *",
        // A null move and comments between the moves.
        L"1. e4 {best} e6 2. -- d5 3. exd5 exd5 *",
    };
    std::vector<CPosition> targets;
    std::vector<std::unique_ptr<CGame>> built;
    for (const wchar_t* movetext : games) {
        const std::wstring text = std::wstring(movetext[0] == L'[' ? L"" : L"[Event \"E\"]\n\n") + movetext + L"\n";
        auto game = std::make_unique<CGame>();
        ASSERT_TRUE(ParsePgnGame(text, game.get()));
        targets.push_back(game->GetStartPosition());
        CollectPositions(game->GetMainLine(), game->GetStartPosition(), targets);
        built.push_back(std::move(game));
    }
    CPosition nowhere;
    ASSERT_TRUE(nowhere.ReadFEN(L"4k3/8/8/8/8/8/8/4K3 w - - 0 1"));
    targets.push_back(nowhere);

    int found = 0;
    for (size_t g = 0; g < std::size(games); ++g) {
        const std::wstring text = std::wstring(games[g][0] == L'[' ? L"" : L"[Event \"E\"]\n\n") + games[g] + L"\n";
        for (size_t t = 0; t < targets.size(); ++t) {
            const bool expected = built[g]->FindPosition(targets[t]).line != nullptr;
            EXPECT_EQ(PgnGameReachesPosition(text, targets[t]), expected) << "game " << g << " target " << t;
            found += expected;
        }
    }
    EXPECT_GT(found, 40); // the table really finds positions
}

TEST(PgnPositionScan, AGameWhoseStartCannotBeReadHoldsNoPosition)
{
    EXPECT_FALSE(PgnGameReachesPosition(L"[FEN \"no position\"]\n\n1. e4 *", CPosition()));
    EXPECT_TRUE(PgnGameReachesPosition(L"[Event \"E\"]\n\n1. e4 *", CPosition()));
    // The next game's tags end the game.
    CGame afterE4;
    ASSERT_TRUE(ParsePgnGame(L"1. e4 *", &afterE4));
    afterE4.GoToLineEnd();
    EXPECT_FALSE(
        PgnGameReachesPosition(L"[Event \"E\"]\n\n1. d4 *\n\n[Event \"F\"]\n\n1. e4 *", afterE4.GetCurrentPosition()));
}

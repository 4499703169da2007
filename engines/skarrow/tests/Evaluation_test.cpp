// The static evaluation: colour-mirror symmetry over real and random
// positions, the values the tables and terms are known to give, and the
// pawn hash's check word.
#include <gtest/gtest.h>

#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnReader.h"
#include "engines/skarrow/Perft.h"
#include "engines/skarrow/tests/EvalTestSupport.h"

#include <fstream>
#include <random>

namespace skarrow::evaluation_test {
namespace {

using namespace skarrow::testing;

class SkarrowEval : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ResizeHashTables(MallocMemory(), 1024));
        block = NewBlock();
        mirror = NewBlock();
    }
    void TearDown() override { FreeHashTables(MallocMemory()); }

    int Load(const std::string& fen, int contempt = 0)
    {
        const int side = PrepareBlock(*block, fen);
        ResetEngineValues(contempt);
        return side;
    }
    void ZeroSums()
    {
        block->eval.middlegame = 0;
        block->eval.endgame = 0;
    }

    // Compares a position with its mirror under several windows.
    void ExpectSymmetric(const std::string& fen)
    {
        const int side = PrepareBlock(*block, fen);
        const int mirrorSide = PrepareBlock(*mirror, MirrorFen(fen));
        if (side < 0 || mirrorSide < 0) return;
        ++compared;
        static constexpr int kWindows[][2] = {
            {-kMateValue, kMateValue}, {-2000, -1999}, {1999, 2000}, {-1, 0}, {0, 1}, {-300, -200}, {200, 300}};
        for (const auto& window : kWindows) {
            g_rootSide = side;
            ResetEngineValues();
            const int original = Evaluate(*block, 1, side, window[0], window[1]);
            g_rootSide = mirrorSide;
            ResetEngineValues();
            const int mirrored = Evaluate(*mirror, 1, mirrorSide, window[0], window[1]);
            if (original != mirrored && failures++ < 5)
                ADD_FAILURE() << fen << " window " << window[0] << "," << window[1] << ": " << original << " vs "
                              << mirrored;
        }
    }

    std::unique_ptr<SearchBlock> block;
    std::unique_ptr<SearchBlock> mirror;
    int compared = 0;
    int failures = 0;
};

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST_F(SkarrowEval, MirrorSymmetryOverMasterGamesAndRandomEndings)
{
    const std::string path = TALVORN_SOURCE_DIR "/../shared/data/pgn/masters.pgn";
    std::ifstream file(path, std::ios::binary);
    if (file) {
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const size_t cut = bytes.find("[Event ", 2000000);
        if (cut != std::string::npos) bytes.resize(cut);
        const std::wstring text(bytes.begin(), bytes.end());
        int positions = 0;
        using namespace talvorn;
        ReadPgnGameTrees(text, [&](PgnStreamGame&& game) {
            if (positions >= 8000) return;
            PgnGameParts parts;
            BuildPgnGame(game.tree, parts);
            CPosition position = parts.start;
            for (int i = 0; i < parts.mainLine.GetSize(); ++i) {
                CMoveUndo undo;
                position.PlayMove(parts.mainLine[i], undo, false);
                ExpectSymmetric(Narrow(position.WriteFEN()));
                ++positions;
            }
        });
    } else {
        std::printf("the shared data file %s is absent: only random positions are compared\n", path.c_str());
    }
    // Random playouts that prefer captures, so they reach endings.
    std::mt19937 random(35);
    auto game = NewBlock();
    int random_positions = 0;
    while (random_positions < 4000) {
        PrepareBlock(*game, "startpos");
        int side = kWhite;
        for (int ply = 0; ply < 160; ++ply) {
            SearchMove moves[kPlyMoveRoom];
            SearchMove* end = GenLegalMoves(*game, 1, side, moves);
            if (end == moves) break;
            SearchMove move = moves[random() % (end - moves)];
            for (SearchMove* m = moves; m != end; ++m)
                if (MoveCaptured(*m) && random() % 2) move = *m;
            PlayMove(*game, 1, move, side);
            game->plyState[1] = game->plyState[2];
            side ^= 1;
            if (ply % 3 == 0) {
                // The position as text: board from the engine's squares.
                std::string fen;
                for (int rank = 7; rank >= 0; --rank) {
                    int empty = 0;
                    for (int f = 0; f < 8; ++f) {
                        const int piece = game->board[SquareOf(f, rank)];
                        if (!piece) {
                            ++empty;
                            continue;
                        }
                        if (empty) fen += static_cast<char>('0' + empty);
                        empty = 0;
                        const char letter = " pnbrqk"[piece > 0 ? piece : -piece];
                        fen += piece > 0 ? static_cast<char>(std::toupper(letter)) : letter;
                    }
                    if (empty) fen += static_cast<char>('0' + empty);
                    if (rank) fen += '/';
                }
                fen += side == kWhite ? " w - - " : " b - - ";
                fen += std::to_string(game->plyState[1].reversible % 100) + " 1";
                ExpectSymmetric(fen);
                ++random_positions;
            }
        }
    }
    // Game positions add about 8,000 when the shared games are there.
    EXPECT_GE(compared, file ? 10000 : 4000);
    std::printf("mirror symmetry: %d positions\n", compared);
}

TEST_F(SkarrowEval, TableValues)
{
    BuildEvalTables();
    EXPECT_EQ(g_eval.kingSafety[0][15], 360);
    EXPECT_EQ(g_eval.kingSafety[15][15], 927);
    EXPECT_EQ(g_eval.kingSafety[6][8], 156);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            EXPECT_EQ(kImbalance[i][j], -kImbalance[8 - i][8 - j]) << i << "," << j;
    EXPECT_EQ(kImbalance[4][4], 0);
    // Values the square tables state.
    const int d4 = SquareOf(3, 3), c3 = SquareOf(2, 2), a1 = 0, a8 = 56, h8 = 63;
    EXPECT_EQ(g_eval.bishopSquare[d4], 16);
    EXPECT_EQ(g_eval.bishopSquare[c3], 12);
    EXPECT_EQ(g_eval.bishopSquare[SquareOf(5, 5)], 12);
    EXPECT_EQ(g_eval.bishopSquare[a8], 0);
    EXPECT_EQ(g_eval.bishopSquare[a1], -10);
    EXPECT_EQ(g_eval.bishopSquare[SquareOf(3, 0)], -6);
    EXPECT_EQ(g_eval.queenSquare[d4], 8);
    EXPECT_EQ(g_eval.queenSquare[a1], 0);
    EXPECT_EQ(g_eval.mateEdge[a1], 200);
    EXPECT_EQ(g_eval.mateEdge[SquareOf(3, 0)], 140);
    EXPECT_LT(g_eval.mateEdge[d4], g_eval.mateEdge[SquareOf(2, 2)]);
    EXPECT_EQ(g_eval.bishopKnight[0][a1], 99);
    EXPECT_EQ(g_eval.bishopKnight[0][a8], 30);
    EXPECT_EQ(g_eval.bishopKnight[1][a8], 99);
    EXPECT_EQ(g_eval.kingCentre[SquareOf(2, 4)], 60);
    EXPECT_EQ(g_eval.kingCentre[SquareOf(5, 5)], 60);
    EXPECT_EQ(g_eval.kingCentre[a1], -40);
    EXPECT_EQ(g_eval.kingKingSide[SquareOf(6, 4)], 60);
    EXPECT_EQ(g_eval.kingKingSide[SquareOf(0, 3)], -60);
    EXPECT_EQ(g_eval.kingQueenSide[SquareOf(1, 5)], 60);
    EXPECT_EQ(g_eval.kingQueenSide[SquareOf(7, 3)], -60);
    EXPECT_EQ(g_eval.pawnSquare[SquareOf(3, 1)], -12);
    EXPECT_EQ(g_eval.knightSquare[h8], -29);
    EXPECT_EQ(kRookMobility[8], -7);
    EXPECT_EQ(kRookMobility[31], 16);
    // Outside passed pawns: two files beyond the enemy's pawns; one file only once.
    EXPECT_EQ(g_eval.outsidePassed[0x01][0x3C], 1);
    EXPECT_EQ(g_eval.outsidePassed[0x81][0x3C], 2);
    EXPECT_EQ(g_eval.outsidePassed[0x02][0x3C], 0);
    EXPECT_EQ(g_eval.outsidePassed[0x08][0x00], 1);
}

TEST_F(SkarrowEval, DrawnMaterialAndScaling)
{
    // King and bishop against king: the draw score (contempt 7 for White at the root).
    Load("4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 7);
    EXPECT_EQ(Evaluate(*block, 1, kWhite, -kMateValue, kMateValue), 7);

    // Rook against bishop without pawns: a quarter of the endgame sum.
    Load("8/8/8/3k4/8/8/3b4/R3K3 w - - 0 1");
    const int blackKing = SquareOf(3, 4);
    const int mating = g_eval.mateEdge[blackKing] + 10 * (3 - KingDistance(SquareOf(4, 0), blackKing));
    EXPECT_EQ(Evaluate(*block, 1, kWhite, -kMateValue, kMateValue), (500 - 325 + 8 + kImbalance[5][3] + mating) / 4);

    // Fifty-move counter: 91 halves toward the draw score; from 101 on it is the draw score.
    Load("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 10);
    struct Case {
        int counter, score, expected;
    };
    const Case cases[] = {{80, 300, 300}, {91, 300, 160}, {91, -300, -140}, {100, 300, 25},
                          {101, 300, 10}, {150, 300, 10}, {255, -300, 10}};
    for (const Case& c : cases) {
        block->plyState[1].reversible = static_cast<uint8_t>(c.counter);
        EXPECT_EQ(FinalScale(*block, 1, 3, c.score), c.expected) << c.counter;
    }
}

TEST_F(SkarrowEval, PawnTerms)
{
    // A passed pawn on d5: 80 / 95 (kings equally far from d6, no outside passer).
    Load("8/1p4p1/8/3P4/8/8/8/K6k w - - 0 1");
    EvaluatePawnStructure(*block);
    EXPECT_EQ(block->eval.pawnEntry.passedFiles[kWhite], 1 << 3);
    ZeroSums();
    EvaluatePassedPawns(*block, kWhite);
    EXPECT_EQ(block->eval.middlegame, 80);
    EXPECT_EQ(block->eval.endgame, 95);
    EXPECT_EQ(g_eval.pawnSquare[SquareOf(3, 4)], 16);

    // Two pawns on one file without neighbours: isolated twice, not doubled.
    Load("4k3/8/8/8/3P4/8/3P4/4K3 w - - 0 1");
    PawnHashEntry entry{};
    EvaluatePawns(*block, kWhite, entry);
    EXPECT_EQ(entry.middlegame, 13 - 12 - 2 * (12 + 6));
    EXPECT_EQ(entry.endgame, 13 - 12 - 2 * (18 + 9));

    // King f6 and pawn e5 against king e8, Black to move: the 6th-rank rule wins.
    Load("4k3/8/5K2/4P3/8/8/8/8 b - - 0 1");
    EvaluatePawnStructure(*block);
    ZeroSums();
    EvaluatePawnRace(*block, kBlack);
    EXPECT_EQ(block->eval.endgame, 525);

    // An entry whose check word does not match is computed anew.
    Load("4k3/pp6/8/8/8/8/PP6/4K3 w - - 0 1");
    ZeroSums();
    EvaluatePawnStructure(*block);
    const int middlegame = block->eval.middlegame;
    PawnHashEntry& slot = g_hash.pawnEntries[block->pawnHashKey & g_hash.pawnMask];
    slot.middlegame += 1000;
    InvalidateEvalCaches(*block);
    ZeroSums();
    EvaluatePawnStructure(*block);
    EXPECT_EQ(block->eval.middlegame, middlegame);
    EXPECT_EQ(slot.middlegame, middlegame);
}

TEST_F(SkarrowEval, PieceTerms)
{
    auto rookTerm = [&](const std::string& fen) {
        Load(fen);
        ZeroSums();
        EvaluateRooks(*block, kWhite);
        return std::make_pair(block->eval.middlegame, block->eval.endgame);
    };
    // A rook on h1 shut in by its king on g1 loses 60; with the king on e1 it does not.
    const auto shut = rookTerm("4k3/8/8/8/8/8/7P/6KR w - - 0 1");
    const auto free = rookTerm("4k3/8/8/8/8/8/7P/4K1NR w - - 0 1");
    EXPECT_EQ(shut.first - free.first, -60);
    EXPECT_EQ(shut.second - free.second, -60);

    auto bishopTerm = [&](const std::string& fen) {
        Load(fen);
        ZeroSums();
        EvaluateBishops(*block, kWhite);
        return block->eval.middlegame;
    };
    // A bishop on a7 shut in by a pawn on b6 loses 174 against a knight there.
    EXPECT_EQ(bishopTerm("4k3/B7/1p6/8/8/8/1P4P1/4K3 w - - 0 1") - bishopTerm("4k3/B7/1n6/8/8/8/1P4P1/4K3 w - - 0 1"),
              -174);
}

TEST(SkarrowStaticExchange, Exchanges)
{
    auto block = NewBlock();
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        int value;
    };
    const Case cases[] = {
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", 300},    // pawn takes an undefended knight
        {"4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1", "d2", "d5", -800}, // queen takes a defended pawn
        {"4r1k1/8/8/4p3/8/8/4R3/4RK2 w - - 0 1", "e2", "e5", 100}, // the rook behind counts
        {"4r1k1/8/8/4p3/8/8/4R3/5K2 w - - 0 1", "e2", "e5", -400},
        {"4k3/8/8/2p5/8/8/8/1N2K3 w - - 0 1", "b1", "d2", 0},    // a safe non-capture
        {"4k3/8/8/8/2p5/8/8/1N2K3 w - - 0 1", "b1", "d3", -300}, // a non-capture into a pawn's attack
    };
    for (const Case& c : cases) {
        ASSERT_GE(LoadFen(*block, c.fen), 0) << c.fen;
        EXPECT_EQ(StaticExchange(*block, SquareFromText(c.from), SquareFromText(c.to), kWhite), c.value) << c.fen;
    }
}

} // namespace
} // namespace skarrow::evaluation_test

// The chess core and the engine each have their own board layout and piece
// codes under the same names. Linked into one executable, each side must
// still see its own.
#include "core/chess/ChessMove.h"
#include "core/chess/Position.h"
#include "engines/quendra/EngineTypes.h"
#include "engines/quendra/PositionSetUp.h"

#include <gtest/gtest.h>

namespace {

TEST(NamespaceGuard, EachSideKeepsItsSquareLayout)
{
    // Core: file * 8 + rank, so b1 is 8; engine: rank * 8 + file, so b1 is 1.
    EXPECT_EQ(talvorn::FileOf(8), 1);
    EXPECT_EQ(talvorn::RankOf(8), 0);
    EXPECT_EQ(talvorn::SquareOf(1, 0), 8);
    EXPECT_EQ(quendra::FileOf(1), 1);
    EXPECT_EQ(quendra::RankOf(1), 0);
    EXPECT_EQ(quendra::MakeSquare(1, 0), 1);

    EXPECT_EQ(talvorn::kKing, 1);
    EXPECT_EQ(quendra::kKing, 6);
    EXPECT_EQ(talvorn::kBlack, 8);
    EXPECT_EQ(quendra::kBlack, 1);
}

TEST(NamespaceGuard, BothSidesReadTheSamePositionInOneExecutable)
{
    const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    talvorn::CPosition corePosition;
    ASSERT_TRUE(corePosition.ReadFEN(L"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"));
    EXPECT_EQ(talvorn::KindOf(corePosition.GetPiece(talvorn::SquareOf(4, 0))), talvorn::kKing);
    quendra::NewGameRecord();
    EXPECT_EQ(quendra::ParsePositionText(fen), 1);
    EXPECT_EQ(quendra::g_board.pieceKind[quendra::MakeSquare(4, 0)], quendra::kKing);
    EXPECT_EQ(quendra::g_board.pieceColour[quendra::MakeSquare(0, 7)], quendra::kBlack);
    EXPECT_EQ(corePosition.GetPiece(talvorn::SquareOf(1, 0)), talvorn::kEmpty);
    EXPECT_EQ(quendra::g_board.pieceKind[quendra::MakeSquare(1, 0)], quendra::kEmpty);
}

} // namespace

// Whether a side can still mate with the other side's help: what decides a
// fallen flag.
#include "core/chess/MatingMaterial.h"
#include "core/chess/Position.h"

#include <gtest/gtest.h>

#include <string>

namespace talvorn {
namespace {

TEST(MatingMaterial, OnlyPositionsWhereNoSeriesOfMovesMates)
{
    const struct {
        const wchar_t* fen;
        bool whiteCanMate;
        bool blackCanMate;
    } cases[] = {
        {L"7k/8/8/8/8/8/PPP5/1K6 b - - 0 1", true, false},  // Black's bare king
        {L"7k/8/8/8/8/8/8/1K6 w - - 0 1", false, false},    // bare kings
        {L"7k/8/8/8/8/8/8/1KN5 w - - 0 1", false, false},   // knight against a bare king
        {L"7k/8/8/8/8/8/8/1KB5 w - - 0 1", false, false},   // bishop against a bare king
        {L"7k/7p/8/8/8/8/8/1KN5 w - - 0 1", true, true},    // the pawn can block: Kh8, h7, Nf7
        {L"7k/8/8/8/8/8/8/1KN2q2 w - - 0 1", false, true},  // a queen blocks but takes the knight
        {L"6rk/8/8/8/8/8/8/1KN5 w - - 0 1", true, true},    // a rook can block without taking
        {L"7k/8/8/8/8/8/8/1KNN4 w - - 0 1", true, false},   // two knights, helped
        {L"7k/8/8/8/8/8/8/1KB1B3 w - - 0 1", false, false}, // bishops on dark squares only
        {L"7k/8/8/8/8/8/8/1KBB4 w - - 0 1", true, false},   // bishops of both colours
        {L"4r2k/8/8/8/8/8/8/1KB5 w - - 0 1", false, true},  // any blocker could interpose
        {L"6bk/8/8/8/8/8/8/1KB5 w - - 0 1", true, true},    // opposite bishops block each other
        {L"5b1k/8/8/8/8/8/8/1KB5 w - - 0 1", false, false}, // same-coloured bishops
        {L"7k/7p/8/8/8/8/8/1KB5 w - - 0 1", true, true},    // a pawn on the board
        {L"6nk/8/8/8/8/8/8/1KB5 w - - 0 1", true, true},    // a knight on the board
        {L"7k/8/8/8/8/8/8/1KR5 w - - 0 1", true, false},
    };
    for (const auto& c : cases) {
        const CPosition position(c.fen);
        const std::string fen(c.fen, c.fen + std::wstring(c.fen).size());
        EXPECT_EQ(CanStillMate(position, 0), c.whiteCanMate) << fen;
        EXPECT_EQ(CanStillMate(position, 1), c.blackCanMate) << fen;
    }
}

} // namespace
} // namespace talvorn

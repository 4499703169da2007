// The readers of the host's position text, move list and option values.
#include <gtest/gtest.h>

#include "engines/skarrow/HostText.h"

#include <string>

namespace skarrow::host_text_test {
namespace {

std::string Texts(const std::vector<EngMove>& moves)
{
    std::string text;
    for (const EngMove& m : moves) {
        text += (text.empty() ? "" : " ");
        text += {static_cast<char>('a' + m.from / 8), static_cast<char>('1' + m.from % 8),
                 static_cast<char>('a' + m.to / 8), static_cast<char>('1' + m.to % 8)};
        if (m.promotion) text += std::to_string(m.promotion);
    }
    return text;
}

TEST(SkarrowHostText, MoveListsStopAtTheFirstMalformedMove)
{
    struct Case {
        const char* text;
        const char* read;
    };
    const Case cases[] = {
        {"e2e4 e7e5  g1f3", "e2e4 e7e5 g1f3"},
        {"e7e8q e7e8", "e7e82 e7e8"}, // promotion code 2, then none
        {"a7a8n b7b8b c7c8r", "a7a83 b7b84 c7c85"},
        {"e2e4 e7e9 g1f3", "e2e4"}, // rank 9
        {"e2e4 i7e5", "e2e4"},      // file i
        {"e2e4 e7e8k", "e2e4"},     // no king promotion
        {"e2e4 e7e5xx", "e2e4"},
        {"e2", ""}, // a short text is not read past
        {"E2E4", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Texts(ReadHostMoves(c.text)), c.read) << c.text;
    EXPECT_TRUE(ReadHostMoves(nullptr).empty());
    std::string long_list;
    for (int i = 0; i < 600; ++i)
        long_list += "g1f3 f3g1 ";
    EXPECT_EQ(ReadHostMoves(long_list.c_str()).size(), 1200u);
}

TEST(SkarrowHostText, PositionText)
{
    EngThinkRecord think{};
    ReadHostPosition("4k3/8/8/8/4P3/8/8/4K2R b K e3 0 1", think);
    EXPECT_EQ(think.board[4 * 8 + 7], 9); // black king on e8
    EXPECT_EQ(think.board[4 * 8 + 3], 6); // white pawn on e4
    EXPECT_EQ(think.board[7 * 8 + 0], 5); // white rook on h1
    EXPECT_EQ(think.side, 1);
    EXPECT_EQ(think.castling, 2);
    EXPECT_EQ(think.enPassantFile, 5);
    ReadHostPosition("8/8/8/8/8/8/8/8 w - - 0 1", think);
    EXPECT_EQ(think.enPassantFile, 0);
    EXPECT_EQ(think.side, 0);
    // Squares beyond the board are ignored.
    ReadHostPosition("9999999k/PPPPPPPPPPPP/x", think);
    EXPECT_EQ(think.board[0 * 8 + 6], 6);
}

TEST(SkarrowHostText, Decimals)
{
    EXPECT_EQ(ReadDecimal(u"  -50"), -50);
    EXPECT_EQ(ReadDecimal(u"+7x"), 7);
    EXPECT_EQ(ReadDecimal(u"99999999999999999999"), 1LL << 40);
    EXPECT_EQ(ReadDecimal(nullptr), 0);
}

} // namespace
} // namespace skarrow::host_text_test

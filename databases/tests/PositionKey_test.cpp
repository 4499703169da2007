/*
 * Checks the two byte keys made from a chess position, the book key and the index key, against
 * exact bytes, lengths and flag bits. Boards are built by hand as 64 piece codes and go through
 * Encode, which picks the encoder and returns the bytes it wrote. Positions of the rules code are
 * encoded directly, and the start position must give the same key as the hand-built board. The
 * last test calls the encoders itself, because it looks at the buffer after a refusal.
 */
#include "core/chess/Position.h"
#include "databases/native/PositionKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace talvorn {

namespace {

// Squares run file by file, not rank by rank: e1 is 4 * 8 + 0 = 32 and e8 is 39. Zero is an empty
// square, and a Black piece has White's code plus 8, so the kings are 1 and 9.
struct Board {
    uint8_t squares[64] = {};
    void Put(const char* name, int piece)
    {
        squares[(name[0] - 'a') * 8 + (name[1] - '1')] = static_cast<uint8_t>(piece);
    }
};

Board StartBoard()
{
    Board b;
    const int back[8] = {5, 3, 4, 2, 1, 4, 3, 5};
    for (int file = 0; file < 8; ++file) {
        b.squares[file * 8 + 0] = static_cast<uint8_t>(back[file]);
        b.squares[file * 8 + 1] = 6;
        b.squares[file * 8 + 6] = 14;
        b.squares[file * 8 + 7] = static_cast<uint8_t>(back[file] + 8);
    }
    return b;
}

// The en-passant argument is a file from 0 to 7, or 8 for none. A refused board has length 0 and
// comes back as an empty vector.
std::vector<uint8_t> Encode(bool index, const Board& board, int side, int castling, int enPassant)
{
    uint8_t out[kMaxPositionKeyLength] = {};
    const PositionKeySource source{board.squares, side, castling, enPassant};
    const size_t length =
        index ? EncodePositionKey(source, out, sizeof out) : EncodeBookPositionKey(source, out, sizeof out);
    return std::vector<uint8_t>(out, out + length);
}

TEST(PositionKey, StartPositionMatchesPublishedBytes)
{
    // The first byte is the length 22 (0x16) plus the castling flag 0x40; the last, 0x7F, has
    // castling 15 in its low four bits.
    const std::vector<uint8_t> book = {0x56, 0xB6, 0x0F, 0x79, 0x60, 0xF3, 0xA6, 0x0F, 0x58, 0xB0, 0x78,
                                       0xE0, 0xC1, 0xE1, 0xA6, 0x0F, 0x59, 0x60, 0xF3, 0xB6, 0x0F, 0x7F};
    EXPECT_EQ(Encode(false, StartBoard(), 0, 15, 8), book);

    const std::vector<uint8_t> index = Encode(true, StartBoard(), 0, 15, 8);
    ASSERT_EQ(index.size(), 23u);
    EXPECT_EQ(index[0], 0x57);
    // The side bit, 0 for White, comes before the board and shifts it right by one: the book key's
    // 0xB6 becomes 0x5B. The extra bit pushes the castling rights into a 23rd byte.
    EXPECT_EQ(index[1], 0x5B);
    EXPECT_EQ(index[2], 0x07);
    EXPECT_EQ(index[3], 0xBC);
    EXPECT_EQ(index[21], 0xB8);
    EXPECT_EQ(index[22], 0x0F);
}

TEST(PositionKey, PositionsOfTheRulesCodeEncodeTheirFields)
{
    const CPosition start;
    uint8_t fromPosition[kMaxPositionKeyLength] = {};
    ASSERT_EQ(EncodeBookPositionKey(start, fromPosition, sizeof fromPosition), 22u);
    EXPECT_EQ(std::vector<uint8_t>(fromPosition, fromPosition + 22), Encode(false, StartBoard(), 0, 15, 8));

    CPosition enPassant;
    ASSERT_TRUE(enPassant.ReadFEN(L"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"));
    ASSERT_EQ(EncodePositionKey(enPassant, fromPosition, sizeof fromPosition), 12u);
    // Length 12 plus the en-passant flag; the castling flag 0x40 stays clear because the FEN gives
    // no rights.
    EXPECT_EQ(fromPosition[0], 12 | 0x20);
    EXPECT_EQ(fromPosition[11], 3); // en-passant file d in bits 0-2
}

TEST(PositionKey, LengthsAndFlagPlacement)
{
    Board kings;
    kings.Put("e1", 1);
    kings.Put("e8", 9);
    Board kingsQueen = kings; // 79 board bits: the index key's side bit fills a byte exactly
    kingsQueen.Put("d1", 2);
    Board kingsPawns = kings; // 80 board bits: the book key keeps an empty last byte
    kingsPawns.Put("a2", 6);
    kingsPawns.Put("b2", 6);
    kingsPawns.Put("c2", 6);

    struct Case {
        const char* name;
        bool index;
        Board board;
        int side, castling, enPassant;
        size_t length;
        uint8_t header;
        int lastByte; // -1: not checked
    };
    // Castling rights take bits 0-3 of the last byte and move the en-passant file up by four: 5 <<
    // 4 | 2 is 0x52. Without castling the file stays in the low bits, 0x05.
    const Case cases[] = {
        {"two kings, index", true, kings, 0, 0, 8, 11, 11, -1},
        {"two kings, book", false, kings, 0, 0, 8, 11, 11, -1},
        {"byte boundary, book", false, kingsPawns, 0, 0, 8, 12, 12, 0x00},
        {"byte boundary, index", true, kingsQueen, 0, 0, 8, 11, 11, -1},
        {"board filled exactly, book", false, kingsQueen, 0, 0, 8, 11, 11, -1},
        {"en passant alone in bits 0-2", false, kingsPawns, 0, 0, 5, 12, 12 | 0x20, 0x05},
        {"castling and en passant", false, kingsPawns, 0, 2, 5, 12, 12 | 0x60, 0x52},
        {"black to move sets the side bit", true, kings, 1, 0, 8, 11, 11, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> key = Encode(c.index, c.board, c.side, c.castling, c.enPassant);
        ASSERT_EQ(key.size(), c.length);
        EXPECT_EQ(key[0], c.header);
        if (c.lastByte >= 0) {
            EXPECT_EQ(key.back(), c.lastByte);
        }
    }
    // The table compares just length and header for this board, so the side bit, the top bit after
    // the header, is checked here.
    EXPECT_EQ(Encode(true, kings, 1, 0, 8)[1] & 0x80, 0x80);
    // Same board, White to move: the index key of the exact-fill board drops
    // the empty byte the book key keeps.
    EXPECT_EQ(Encode(true, kingsPawns, 0, 0, 8).size(), 12u);
}

TEST(PositionKey, OverfullBoardHasNoKeyAndNothingIsWritten)
{
    Board queens;
    std::memset(queens.squares, 2, sizeof queens.squares);
    uint8_t out[kMaxPositionKeyLength];
    std::memset(out, 0xAA, sizeof out);
    // The 0xAA fill shows that a refusal leaves the first byte untouched, which a zeroed buffer
    // could not show.
    EXPECT_EQ(EncodePositionKey({queens.squares, 0, 0, 8}, out, sizeof out), 0u);
    EXPECT_EQ(out[0], 0xAA);
    uint8_t small[4] = {};
    // The key needs 22 bytes and the buffer has 4. The temporary board lives until the end of the
    // full expression, so its squares outlast the call.
    EXPECT_EQ(EncodeBookPositionKey({StartBoard().squares, 0, 15, 8}, small, sizeof small), 0u);
}

} // namespace

} // namespace talvorn

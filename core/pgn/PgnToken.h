#pragma once
// Tokens of PGN text as the lexer hands them to the parser.

#include <cstdint>
#include <string>

namespace talvorn {

enum PgnTokenKind : int {
    kPgnEnd = 0,
    kPgnTagOpen = 1,
    kPgnTagName = 2,
    kPgnTagString = 3,
    kPgnTagClose = 4,
    kPgnWhiteWins = 5,
    kPgnBlackWins = 6,
    kPgnDraw = 7,
    kPgnUnknownResult = 8,
    kPgnNumber = 9,
    kPgnDot = 10,
    kPgnComment = 11,
    kPgnDollar = 12,
    kPgnMoveSymbol = 13,
    kPgnShortCastling = 14,
    kPgnLongCastling = 15,
    kPgnNullMove = 16,
    kPgnMove = 17,
    kPgnCheck = 18,
    kPgnMate = 19,
    kPgnVariationOpen = 20,
    kPgnVariationClose = 21,
    kPgnTerminalCount = 22,
    kPgnSkip = 4242,
};

constexpr int8_t kPgnNone = -1;

// A move of short algebraic notation taken apart. Squares are file * 8 + rank;
// unknown parts are kPgnNone. Piece types are 1 king, 2 queen, 3 knight,
// 4 bishop, 5 rook, 6 pawn.
struct PgnMoveParts {
    int8_t fromFile = kPgnNone;
    int8_t fromRank = kPgnNone;
    int8_t toSquare = kPgnNone;
    int8_t piece = 0;
    int8_t promotion = 0;
    bool shortCastling = false;
    bool longCastling = false;
    bool nullMove = false;
    bool capture = false; // written with "x" or ":", kept to name the move as written

    friend bool operator==(const PgnMoveParts&, const PgnMoveParts&) = default;
};

// The value of one token: the text of a tag name, tag string or comment, the
// number or move-symbol code, or the move parts.
struct PgnToken {
    std::wstring text;
    int32_t number = 0;
    PgnMoveParts move;
};

} // namespace talvorn

#pragma once
// Colour codes shared by coloured squares and arrows, their items and text
// forms ("Ge4" for a green e4, "Re2e4" for a red arrow e2-e4). Colour values
// are colour references 0x00BBGGRR.

#include "core/chess/ChessMove.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace talvorn {

enum ColourId : int {
    ColourNone = 0,
    ColourGreen = 1,
    ColourYellow = 2,
    ColourRed = 3,
    ColourLightRed = 4,
    ColourLightGreen = 5,
    ColourBlue = 6,
    ColourCyan = 7,
    ColourOrange = 8,
};

struct ColouredSquare {
    int colour = ColourNone;
    int square = 0; // 0-63, file * 8 + rank
    friend bool operator==(const ColouredSquare&, const ColouredSquare&) = default;
};

struct ArrowItem {
    ChessMove move;
    int colour = ColourNone;
    friend bool operator==(const ArrowItem&, const ArrowItem&) = default;
};

// Identifier of the first table row whose prefix the text starts with, and
// in `position` the place just after the prefix; 0 and the position unchanged
// when no row matches.
int FindColourCode(std::wstring_view text, size_t& position);
// Colour value of the first row with the identifier, 0 without a row.
uint32_t ColourValueOf(int colour);
// Prefix of the first row with the identifier, empty without a row.
std::wstring_view ColourPrefixOf(int colour);

// One "csl" item. Identifier 0 when the prefix is unknown or the square is not
// a file letter a-h followed by a rank digit 1-8.
ColouredSquare ParseColouredSquare(std::wstring_view text);
// One "cal" item: prefix, from and to squares and an optional promotion letter.
// Identifier 0 (and an empty move) when the prefix is unknown or a square is
// off the board.
ArrowItem ParseArrow(std::wstring_view text);
// Set text to the item's text form (no prefix for an identifier without a row).
void FormatColouredSquare(const ColouredSquare& item, std::wstring& text);
void FormatArrow(const ArrowItem& item, std::wstring& text);

} // namespace talvorn

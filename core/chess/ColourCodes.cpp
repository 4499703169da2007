#include "core/chess/ColourCodes.h"

#include <array>

namespace {

struct ColourCodeRow {
    std::wstring_view prefix;
    int colour;
    uint32_t value;
};

// Searched in this order, for prefixes and for identifiers alike.
constexpr std::array<ColourCodeRow, 8> kColourCodeTable{{
    {L"B", ColourBlue, 0xFF0000},
    {L"G", ColourGreen, 0x00FF00},
    {L"R", ColourRed, 0x0000FF},
    {L"C", ColourCyan, 0xFFFF00},
    {L"LG", ColourLightGreen, 0x80FF80},
    {L"LR", ColourLightRed, 0x8080FF},
    {L"O", ColourOrange, 0x0080FF},
    {L"Y", ColourYellow, 0x00FFFF},
}};

const ColourCodeRow* RowOf(int colour)
{
    for (const ColourCodeRow& row : kColourCodeTable)
        if (row.colour == colour)
            return &row;
    return nullptr;
}

// A file letter a-h followed by a rank digit 1-8 at the position; -1 otherwise.
int ParseSquare(std::wstring_view text, size_t position)
{
    if (position + 2 > text.size())
        return -1;
    const wchar_t file = text[position];
    const wchar_t rank = text[position + 1];
    if (file < L'a' || file > L'h' || rank < L'1' || rank > L'8')
        return -1;
    return (file - L'a') * 8 + (rank - L'1');
}

// The promotion letter of a coordinate move, kept only for the shape of a
// pawn promotion (White: rank 7 to 8, Black: rank 2 to 1, file change at
// most one).
uint8_t PromotionOf(wchar_t letter, int from, int to)
{
    int kind = 0;
    switch (letter) {
    case L'Q': case L'q': kind = 2; break;
    case L'N': case L'n': kind = 3; break;
    case L'B': case L'b': kind = 4; break;
    case L'R': case L'r': kind = 5; break;
    default: return 0;
    }
    const int fileChange = from / 8 > to / 8 ? from / 8 - to / 8 : to / 8 - from / 8;
    if (fileChange > 1)
        return 0;
    if (from % 8 == 6 && to % 8 == 7)
        return static_cast<uint8_t>(kind);
    if (from % 8 == 1 && to % 8 == 0)
        return static_cast<uint8_t>(kind + 8);
    return 0;
}

void AppendSquare(std::wstring& text, int square)
{
    text += static_cast<wchar_t>(L'a' + square / 8);
    text += static_cast<wchar_t>(L'1' + square % 8);
}

bool IsOnBoard(int square)
{
    return square >= 0 && square < 64;
}

} // namespace

int FindColourCode(std::wstring_view text, size_t& position)
{
    const std::wstring_view rest = position <= text.size() ? text.substr(position) : std::wstring_view{};
    for (const ColourCodeRow& row : kColourCodeTable) {
        if (rest.starts_with(row.prefix)) {
            position += row.prefix.size();
            return row.colour;
        }
    }
    return ColourNone;
}

uint32_t ColourValueOf(int colour)
{
    const ColourCodeRow* row = RowOf(colour);
    return row ? row->value : 0;
}

std::wstring_view ColourPrefixOf(int colour)
{
    const ColourCodeRow* row = RowOf(colour);
    return row ? row->prefix : std::wstring_view{};
}

ColouredSquare ParseColouredSquare(std::wstring_view text)
{
    size_t position = 0;
    const int colour = FindColourCode(text, position);
    if (colour == ColourNone)
        return {};
    const int square = ParseSquare(text, position);
    if (square < 0)
        return {};
    return {colour, square};
}

ArrowItem ParseArrow(std::wstring_view text)
{
    size_t position = 0;
    const int colour = FindColourCode(text, position);
    if (colour == ColourNone)
        return {};
    const int from = ParseSquare(text, position);
    const int to = ParseSquare(text, position + 2);
    if (from < 0 || to < 0)
        return {};
    ArrowItem item;
    item.colour = colour;
    item.move = ChessMove(from, to, position + 4 < text.size() ? PromotionOf(text[position + 4], from, to) : 0);
    return item;
}

void FormatColouredSquare(const ColouredSquare& item, std::wstring& text)
{
    text = ColourPrefixOf(item.colour);
    if (IsOnBoard(item.square))
        AppendSquare(text, item.square);
}

void FormatArrow(const ArrowItem& item, std::wstring& text)
{
    text = ColourPrefixOf(item.colour);
    if (IsOnBoard(item.move.from) && IsOnBoard(item.move.to)) {
        AppendSquare(text, item.move.from);
        AppendSquare(text, item.move.to);
    }
}

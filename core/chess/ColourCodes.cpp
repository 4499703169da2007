/*
 * Converts coloured squares and arrows to and from short text. One table links prefix, identifier
 * and colour value. The parsers let FindColourCode step past the prefix and read the squares from
 * there, and a failed parse yields a default item with ColourNone.
 */
#include "core/chess/ColourCodes.h"

#include "core/chess/CoordinateMove.h"

#include <array>

namespace talvorn {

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

// Null for an identifier without a row, ColourNone included; callers turn that into 0 or an empty
// prefix.
const ColourCodeRow* RowOf(int colour)
{
    for (const ColourCodeRow& row : kColourCodeTable)
        if (row.colour == colour) return &row;
    return nullptr;
}

// A file letter a-h followed by a rank digit 1-8 at the position; -1 otherwise.
int ParseSquare(std::wstring_view text, size_t position)
{
    if (position + 2 > text.size()) return -1;
    const wchar_t file = text[position];
    const wchar_t rank = text[position + 1];
    if (file < L'a' || file > L'h' || rank < L'1' || rank > L'8') return -1;
    // Files are the high part: "e4" gives 4 * 8 + 3 = 35. AppendSquare is the inverse.
    return (file - L'a') * 8 + (rank - L'1');
}

void AppendSquare(std::wstring& text, int square)
{
    text += static_cast<wchar_t>(L'a' + square / 8);
    text += static_cast<wchar_t>(L'1' + square % 8);
}

bool IsOnBoard(int square) { return square >= 0 && square < 64; }

} // namespace

int FindColourCode(std::wstring_view text, size_t& position)
{
    // substr throws when the position lies past the end, so that case becomes an empty view, which
    // matches no row.
    const std::wstring_view rest = position <= text.size() ? text.substr(position) : std::wstring_view{};
    // No prefix in the table begins another one, so the order cannot change the result. A new row
    // that breaks this has to put the longer prefix first.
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
    if (colour == ColourNone) return {};
    const int square = ParseSquare(text, position);
    if (square < 0) return {};
    return {colour, square};
}

ArrowItem ParseArrow(std::wstring_view text)
{
    size_t position = 0;
    const int colour = FindColourCode(text, position);
    if (colour == ColourNone) return {};
    // Both squares must be on the board; the coordinate parser itself trusts
    // its text.
    if (ParseSquare(text, position) < 0 || ParseSquare(text, position + 2) < 0) return {};
    // The coordinate parser needs a terminating zero, which a view does not promise, hence the
    // copy. For "Re2e4" it holds "e2e4", giving squares 33 and 35.
    const std::wstring move(text.substr(position));
    ArrowItem item;
    item.colour = colour;
    ParseCoordinateMoveWide(move.c_str(), item.move);
    return item;
}

void FormatColouredSquare(const ColouredSquare& item, std::wstring& text)
{
    text = ColourPrefixOf(item.colour);
    if (IsOnBoard(item.square)) AppendSquare(text, item.square);
}

void FormatArrow(const ArrowItem& item, std::wstring& text)
{
    // Assigning drops whatever the caller's string held. If either square is off the board, the
    // prefix stands alone; a promotion is not written.
    text = ColourPrefixOf(item.colour);
    if (IsOnBoard(item.move.from) && IsOnBoard(item.move.to)) {
        AppendSquare(text, item.move.from);
        AppendSquare(text, item.move.to);
    }
}

} // namespace talvorn

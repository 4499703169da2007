/*
 * Writes, checks and reads moves in coordinate form. One template serves narrow and wide text, so
 * both follow the same rules. ValidateCoordinateMove judges a whole text, while the parsers read
 * only its start and return where they stopped, leaving trailing characters to the caller.
 */
#include "core/chess/CoordinateMove.h"

#include <cstdlib>

namespace talvorn {

namespace {

wchar_t PromotionLetter(int code)
{
    // Indexed by piece kind, with a filler at 0. The colour bit is masked off, so a black bishop,
    // 12, gives index 4 and 'b'.
    static const wchar_t letters[] = L"\0kqnbrp";
    const int kind = code & 7;
    if (code < 1 || code > 14 || kind < 1 || kind > 6) return 0;
    return letters[kind];
}

bool IsFile(int c) { return c >= 'a' && c <= 'h'; }
bool IsRank(int c) { return c >= '1' && c <= '8'; }

int PromotionKind(int c)
{
    switch (c) {
    case 'B':
    case 'b': return kBishop;
    case 'N':
    case 'n': return kKnight;
    case 'Q':
    case 'q': return kQueen;
    case 'R':
    case 'r': return kRook;
    default: return 0;
    }
}

template <class Char>
const Char* Parse(const Char* text, ChessMove& move)
{
    move = ChessMove{};
    if (text == nullptr) return text;
    // Stopping at the first mismatch keeps the loop inside short texts: "e2" fails on its
    // terminating zero.
    for (int i = 0; i < 4; ++i) {
        const int c = static_cast<int>(text[i]);
        const bool ok = (i % 2 == 0) ? IsFile(c) : IsRank(c);
        if (!ok) return text;
    }
    const int from = (text[0] - 'a') * 8 + (text[1] - '1');
    const int to = (text[2] - 'a') * 8 + (text[3] - '1');
    move.from = static_cast<int8_t>(from);
    move.to = static_cast<int8_t>(to);
    // Four valid characters came before, so this reads at worst the terminating zero, which gives
    // kind 0.
    const int kind = PromotionKind(static_cast<int>(text[4]));
    if (kind == 0) return text + 4;
    const bool nearFile = std::abs(FileOf(from) - FileOf(to)) <= 1;
    // "e7e8q" goes from rank index 6 to 7 and stores 2; "e2e1q" stores 10, with the black bit. For
    // "e2e4q" the letter is dropped but still counts as read.
    if (nearFile && RankOf(from) == 6 && RankOf(to) == 7)
        move.promotion = static_cast<uint8_t>(kind);
    else if (nearFile && RankOf(from) == 1 && RankOf(to) == 0)
        move.promotion = static_cast<uint8_t>(kind | kBlack);
    return text + 5;
}

} // namespace

void FormatCoordinateMove(std::wstring& text, const ChessMove& move)
{
    text += static_cast<wchar_t>(L'a' + FileOf(move.from));
    text += static_cast<wchar_t>(L'1' + RankOf(move.from));
    text += static_cast<wchar_t>(L'a' + FileOf(move.to));
    text += static_cast<wchar_t>(L'1' + RankOf(move.to));
    if (const wchar_t letter = PromotionLetter(move.promotion)) text += letter;
}

bool ValidateCoordinateMove(std::wstring_view text)
{
    if (text.size() != 4 && text.size() != 5) return false;
    if (!IsFile(text[0]) || !IsRank(text[1]) || !IsFile(text[2]) || !IsRank(text[3])) return false;
    return text.size() == 4 || PromotionKind(text[4]) != 0;
}

const char* ParseCoordinateMove(const char* text, ChessMove& move) { return Parse(text, move); }

const wchar_t* ParseCoordinateMoveWide(const wchar_t* text, ChessMove& move) { return Parse(text, move); }

} // namespace talvorn

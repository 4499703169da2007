#include "core/pgn/PgnLexer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <mutex>

namespace {

enum SanClass : uint8_t { kOther = 0, kFile, kDigit, kPieceLetter, kCapture, kPromotionSign };

std::array<uint8_t, 128> g_sanClasses{};
std::once_flag g_sanClassesBuilt;

void BuildSanClasses()
{
    for (wchar_t c = L'a'; c <= L'h'; ++c)
        g_sanClasses[c] = kFile;
    for (wchar_t c = L'0'; c <= L'8'; ++c)
        g_sanClasses[c] = kDigit;
    for (wchar_t c : std::wstring_view(L"KQRBNP"))
        g_sanClasses[c] = kPieceLetter;
    g_sanClasses[L'x'] = kCapture;
    g_sanClasses[L':'] = kCapture;
    g_sanClasses[L'='] = kPromotionSign;
}

int SanClassOf(wchar_t c)
{
    return (c >= 0 && c < 128) ? g_sanClasses[static_cast<size_t>(c)] : static_cast<uint8_t>(kOther);
}

bool IsBlankOrControl(wchar_t c)
{
    return c == L' ' || (c >= 9 && c <= 13);
}

bool IsAsciiLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool IsDecimalDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

int PieceTypeOfLetter(wchar_t c)
{
    switch (c) {
    case L'K': case L'k': return 1;
    case L'Q': case L'q': return 2;
    case L'N': case L'n': return 3;
    case L'B': case L'b': return 4;
    case L'R': case L'r': return 5;
    case L'P': case L'p': return 6;
    default: return 0;
    }
}

// Whether the n characters of token classes at `s` form a move: pawn moves
// F D, F D F D or F C F D with an optional promotion, piece moves L [F] [D] [C] F D.
bool MatchesMoveForm(const wchar_t* s, size_t n)
{
    auto is = [&](size_t i, int cls) { return i < n && SanClassOf(s[i]) == cls; };
    auto isLeadPiece = [&](size_t i) { return is(i, kPieceLetter) && s[i] != L'P'; };
    size_t pos = 0;
    if (is(0, kFile)) {
        if (is(1, kDigit))
            pos = (is(2, kFile) && is(3, kDigit)) ? 4 : 2;
        else if (is(1, kCapture) && is(2, kFile) && is(3, kDigit))
            pos = 4;
        else
            return false;
        if (is(pos, kPromotionSign) && is(pos + 1, kPieceLetter))
            pos += 2;
        else if (is(pos, kPieceLetter))
            pos += 1;
        return pos == n;
    }
    if (!isLeadPiece(0) || n < 3 || !is(n - 2, kFile) || !is(n - 1, kDigit))
        return false;
    size_t end = n - 2;
    pos = 1;
    if (pos < end && is(pos, kFile))
        ++pos;
    if (pos < end && is(pos, kDigit))
        ++pos;
    if (pos < end && is(pos, kCapture))
        ++pos;
    return pos == end;
}

} // namespace

void InitSanCharClasses()
{
    std::call_once(g_sanClassesBuilt, BuildSanClasses);
}

std::optional<PgnMoveParts> ParseSanToken(const wchar_t* chars, size_t length)
{
    InitSanCharClasses();
    PgnMoveParts parts;
    size_t end = length;
    if (end > 0 && (chars[end - 1] == L'+' || chars[end - 1] == L'#'))
        --end;
    if (end > 0 && PieceTypeOfLetter(chars[end - 1]) != 0) {
        parts.promotion = static_cast<int8_t>(PieceTypeOfLetter(chars[end - 1]));
        --end;
        if (end > 0 && chars[end - 1] == L'=')
            --end;
    }
    if (end < 2)
        return std::nullopt;
    wchar_t fileChar = chars[end - 2];
    wchar_t rankChar = chars[end - 1];
    if (fileChar < L'a' || fileChar > L'h' || !IsDecimalDigit(rankChar))
        return std::nullopt;
    parts.toSquare = static_cast<int8_t>((fileChar - L'a') * 8 + ((rankChar - L'1') & 7));
    end -= 2;
    if (end > 0 && (chars[end - 1] == L'x' || chars[end - 1] == L':'))
        --end;
    if (end > 0 && chars[end - 1] >= L'1' && chars[end - 1] <= L'8') {
        parts.fromRank = static_cast<int8_t>(chars[end - 1] - L'1');
        --end;
    }
    if (end > 0 && chars[end - 1] >= L'a' && chars[end - 1] <= L'h') {
        parts.fromFile = static_cast<int8_t>(chars[end - 1] - L'a');
        --end;
    }
    int piece = end > 0 ? PieceTypeOfLetter(chars[end - 1]) : 0;
    parts.piece = static_cast<int8_t>(piece != 0 ? piece : 6);
    return parts;
}

bool PgnLexer::Follows(std::wstring_view word) const
{
    return m_text.substr(m_position).starts_with(word);
}

int PgnLexer::NextToken(PgnToken& value)
{
    while (m_position < m_text.size() && IsBlankOrControl(m_text[m_position]))
        ++m_position;
    if (m_position >= m_text.size())
        return kPgnEnd;

    const wchar_t c = m_text[m_position];
    switch (c) {
    case L'#': case L'X': ++m_position; return kPgnMate;
    case L'$': ++m_position; return kPgnDollar;
    case L'(': ++m_position; return kPgnVariationOpen;
    case L')': ++m_position; return kPgnVariationClose;
    case L'*': ++m_position; return kPgnUnknownResult;
    case L'+': ++m_position; return kPgnCheck;
    case L'.': ++m_position; return kPgnDot;
    case L'[': ++m_position; m_tagMode = true; return kPgnTagOpen;
    case L']': ++m_position; m_tagMode = false; return kPgnTagClose;
    default: break;
    }

    if (m_tagMode) {
        if (IsAsciiLetter(c)) {
            size_t end = m_position + 1;
            while (end < m_text.size() && IsAsciiLetter(m_text[end]))
                ++end;
            value.text.assign(m_text.substr(m_position, end - m_position));
            m_position = end;
            return kPgnTagName;
        }
        if (c == L'"')
            return ReadTagString(value);
        ++m_position;
        return kPgnSkip;
    }

    switch (c) {
    case L'{': return ReadComment(value, L'}');
    case L';': return ReadComment(value, L'\n');
    case L'0':
        if (Follows(L"0-0-0")) { m_position += 5; return kPgnLongCastling; }
        if (Follows(L"0-0")) { m_position += 3; return kPgnShortCastling; }
        if (Follows(L"0-1")) { m_position += 3; return kPgnBlackWins; }
        ++m_position;
        return kPgnSkip;
    case L'1':
        if (Follows(L"1-0")) { m_position += 3; return kPgnWhiteWins; }
        if (Follows(L"1/2-1/2")) { m_position += 7; return kPgnDraw; }
        return ReadNumber(value);
    case L'!': case L'?': {
        wchar_t next = m_position + 1 < m_text.size() ? m_text[m_position + 1] : 0;
        int code;
        if (c == L'!')
            code = next == L'!' ? 3 : next == L'?' ? 5 : 1;
        else
            code = next == L'!' ? 6 : next == L'?' ? 4 : 2;
        m_position += code > 2 ? 2 : 1;
        value.number = code;
        return kPgnMoveSymbol;
    }
    case L'O':
        if (Follows(L"O-O-O")) { m_position += 5; return kPgnLongCastling; }
        if (Follows(L"O-O")) { m_position += 3; return kPgnShortCastling; }
        ++m_position;
        return kPgnSkip;
    case L'-':
        if (Follows(L"--")) { m_position += 2; return kPgnNullMove; }
        ++m_position;
        return kPgnSkip;
    default: break;
    }
    if (c >= L'2' && c <= L'9')
        return ReadNumber(value);
    if ((c >= L'a' && c <= L'h') || c == L'K' || c == L'Q' || c == L'R' || c == L'B' || c == L'N')
        return ReadMoveToken(value);
    ++m_position;
    return kPgnSkip;
}

int PgnLexer::ReadTagString(PgnToken& value)
{
    // The value ends at its last double quote before the first "]" that
    // follows a double quote, so quotes inside need no escaping; a quote or
    // backslash written with a backslash in front stands for itself.
    const size_t start = m_position + 1;
    const size_t size = m_text.size();
    size_t lastQuote = std::wstring_view::npos;
    size_t pos = start;
    for (; pos < size; ++pos) {
        const wchar_t c = m_text[pos];
        if (c == L'\\' && pos + 1 < size && (m_text[pos + 1] == L'"' || m_text[pos + 1] == L'\\'))
            ++pos;
        else if (c == L'"')
            lastQuote = pos;
        else if (c == L']' && lastQuote != std::wstring_view::npos)
            break;
    }
    size_t end;
    if (lastQuote != std::wstring_view::npos) {
        end = lastQuote;
        m_position = lastQuote + 1;
    } else {
        // No closing quote: the value runs to the closing bracket or the end.
        size_t bracket = m_text.find(L']', start);
        end = bracket == std::wstring_view::npos ? size : bracket;
        m_position = end;
    }
    value.text.clear();
    for (size_t i = start; i < end; ++i) {
        if (m_text[i] == L'\\' && i + 1 < end && (m_text[i + 1] == L'"' || m_text[i + 1] == L'\\'))
            ++i;
        value.text += m_text[i];
    }
    return kPgnTagString;
}

int PgnLexer::ReadComment(PgnToken& value, wchar_t closer)
{
    const size_t start = m_position + 1;
    size_t end = m_text.find(closer, start);
    if (end == std::wstring_view::npos) {
        value.text.assign(m_text.substr(start));
        m_position = m_text.size();
    } else {
        value.text.assign(m_text.substr(start, end - start));
        m_position = end + 1;
    }
    return kPgnComment;
}

int PgnLexer::ReadNumber(PgnToken& value)
{
    int64_t number = 0;
    while (m_position < m_text.size() && IsDecimalDigit(m_text[m_position])) {
        number = std::min<int64_t>(number * 10 + (m_text[m_position] - L'0'), INT32_MAX);
        ++m_position;
    }
    value.number = static_cast<int32_t>(number);
    return kPgnNumber;
}

int PgnLexer::ReadMoveToken(PgnToken& value)
{
    InitSanCharClasses();
    size_t end = m_position;
    while (end < m_text.size() && SanClassOf(m_text[end]) != kOther)
        ++end;
    const wchar_t* chars = m_text.data() + m_position;
    size_t length = end - m_position;
    if (MatchesMoveForm(chars, length)) {
        if (auto parts = ParseSanToken(chars, length)) {
            value.move = *parts;
            m_position = end;
            return kPgnMove;
        }
    }
    ++m_position;
    return kPgnSkip;
}

#include "core/pgn/PgnLexer.h"

#include "core/pgn/PgnTextDecoder.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <string_view>
#include <type_traits>

namespace talvorn {

namespace {

enum SanClass : uint8_t { kOther = 0, kFile, kDigit, kPieceLetter, kCapture, kPromotionSign };

constexpr std::array<uint8_t, 128> BuildSanClasses()
{
    std::array<uint8_t, 128> classes{};
    for (char c = 'a'; c <= 'h'; ++c)
        classes[static_cast<size_t>(c)] = kFile;
    for (char c = '0'; c <= '8'; ++c)
        classes[static_cast<size_t>(c)] = kDigit;
    for (char c : std::string_view("KQRBNP"))
        classes[static_cast<size_t>(c)] = kPieceLetter;
    classes['x'] = kCapture;
    classes[':'] = kCapture;
    classes['='] = kPromotionSign;
    return classes;
}

// Built by the compiler, so it is ready before any reading starts.
constexpr std::array<uint8_t, 128> g_sanClasses = BuildSanClasses();

// Characters are compared as code points: a byte above 127 (negative as a
// char) is never one of the ASCII characters below.
template <class Char>
int SanClassOf(Char c)
{
    return (c >= 0 && c < 128) ? g_sanClasses[static_cast<size_t>(c)] : static_cast<uint8_t>(kOther);
}

template <class Char>
bool IsBlankOrControl(Char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

template <class Char>
bool IsAsciiLetter(Char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

template <class Char>
bool IsDecimalDigit(Char c)
{
    return c >= '0' && c <= '9';
}

template <class Char>
int PieceTypeOfLetter(Char c)
{
    switch (c) {
    case 'K': case 'k': return 1;
    case 'Q': case 'q': return 2;
    case 'N': case 'n': return 3;
    case 'B': case 'b': return 4;
    case 'R': case 'r': return 5;
    case 'P': case 'p': return 6;
    default: return 0;
    }
}

// Whether the n characters of token classes at `s` form a move: pawn moves
// F D, F D F D or F C F D with an optional promotion, piece moves L [F] [D] [C] F D.
template <class Char>
bool MatchesMoveForm(const Char* s, size_t n)
{
    auto is = [&](size_t i, int cls) { return i < n && SanClassOf(s[i]) == cls; };
    auto isLeadPiece = [&](size_t i) { return is(i, kPieceLetter) && s[i] != 'P'; };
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

template <class Char>
std::optional<PgnMoveParts> ParseSanChars(const Char* chars, size_t length)
{
    PgnMoveParts parts;
    size_t end = length;
    if (end > 0 && (chars[end - 1] == '+' || chars[end - 1] == '#'))
        --end;
    if (end > 0 && PieceTypeOfLetter(chars[end - 1]) != 0) {
        parts.promotion = static_cast<int8_t>(PieceTypeOfLetter(chars[end - 1]));
        --end;
        if (end > 0 && chars[end - 1] == '=')
            --end;
    }
    if (end < 2)
        return std::nullopt;
    Char fileChar = chars[end - 2];
    Char rankChar = chars[end - 1];
    if (fileChar < 'a' || fileChar > 'h' || !IsDecimalDigit(rankChar))
        return std::nullopt;
    parts.toSquare = static_cast<int8_t>((fileChar - 'a') * 8 + ((rankChar - '1') & 7));
    end -= 2;
    if (end > 0 && (chars[end - 1] == 'x' || chars[end - 1] == ':'))
        --end;
    if (end > 0 && chars[end - 1] >= '1' && chars[end - 1] <= '8') {
        parts.fromRank = static_cast<int8_t>(chars[end - 1] - '1');
        --end;
    }
    if (end > 0 && chars[end - 1] >= 'a' && chars[end - 1] <= 'h') {
        parts.fromFile = static_cast<int8_t>(chars[end - 1] - 'a');
        --end;
    }
    int piece = end > 0 ? PieceTypeOfLetter(chars[end - 1]) : 0;
    parts.piece = static_cast<int8_t>(piece != 0 ? piece : 6);
    return parts;
}

} // namespace

void InitSanCharClasses()
{
    // The table is a constant: nothing is left to build at run time.
}

std::optional<PgnMoveParts> ParseSanToken(const wchar_t* chars, size_t length)
{
    return ParseSanChars(chars, length);
}

template <class Char>
bool BasicPgnLexer<Char>::Follows(const char* word) const
{
    size_t i = m_position;
    for (; *word != 0; ++word, ++i) {
        if (i >= m_text.size() || m_text[i] != static_cast<Char>(*word))
            return false;
    }
    return true;
}

template <class Char>
void BasicPgnLexer<Char>::SetText(View chars, std::wstring& out) const
{
    if constexpr (std::is_same_v<Char, wchar_t>)
        out.assign(chars);
    else if (m_decoder)
        m_decoder->Decode(chars, out);
    else
        out.assign(chars.begin(), chars.end());
}

template <class Char>
int BasicPgnLexer<Char>::NextToken(PgnToken& value)
{
    while (m_position < m_text.size() && IsBlankOrControl(m_text[m_position]))
        ++m_position;
    if (m_position >= m_text.size())
        return kPgnEnd;

    const Char c = m_text[m_position];
    switch (c) {
    case '#': case 'X': ++m_position; return kPgnMate;
    case '$': ++m_position; return kPgnDollar;
    case '(': ++m_position; return kPgnVariationOpen;
    case ')': ++m_position; return kPgnVariationClose;
    case '*': ++m_position; return kPgnUnknownResult;
    case '+': ++m_position; return kPgnCheck;
    case '.': ++m_position; return kPgnDot;
    case '[': ++m_position; m_tagMode = true; return kPgnTagOpen;
    case ']': ++m_position; m_tagMode = false; return kPgnTagClose;
    default: break;
    }

    if (m_tagMode) {
        if (IsAsciiLetter(c)) {
            size_t end = m_position + 1;
            while (end < m_text.size() && IsAsciiLetter(m_text[end]))
                ++end;
            SetText(m_text.substr(m_position, end - m_position), value.text);
            m_position = end;
            return kPgnTagName;
        }
        if (c == '"')
            return ReadTagString(value);
        ++m_position;
        return kPgnSkip;
    }

    switch (c) {
    case '{': return ReadComment(value, '}');
    case ';': return ReadComment(value, '\n');
    case '0':
        if (Follows("0-0-0")) { m_position += 5; return kPgnLongCastling; }
        if (Follows("0-0")) { m_position += 3; return kPgnShortCastling; }
        if (Follows("0-1")) { m_position += 3; return kPgnBlackWins; }
        ++m_position;
        return kPgnSkip;
    case '1':
        if (Follows("1-0")) { m_position += 3; return kPgnWhiteWins; }
        if (Follows("1/2-1/2")) { m_position += 7; return kPgnDraw; }
        return ReadNumber(value);
    case '!': case '?': {
        const Char next = m_position + 1 < m_text.size() ? m_text[m_position + 1] : Char(0);
        int code;
        if (c == '!')
            code = next == '!' ? 3 : next == '?' ? 5 : 1;
        else
            code = next == '!' ? 6 : next == '?' ? 4 : 2;
        m_position += code > 2 ? 2 : 1;
        value.number = code;
        return kPgnMoveSymbol;
    }
    case 'O':
        if (Follows("O-O-O")) { m_position += 5; return kPgnLongCastling; }
        if (Follows("O-O")) { m_position += 3; return kPgnShortCastling; }
        ++m_position;
        return kPgnSkip;
    case '-':
        if (Follows("--")) { m_position += 2; return kPgnNullMove; }
        ++m_position;
        return kPgnSkip;
    default: break;
    }
    if (c >= '2' && c <= '9')
        return ReadNumber(value);
    if ((c >= 'a' && c <= 'h') || c == 'K' || c == 'Q' || c == 'R' || c == 'B' || c == 'N')
        return ReadMoveToken(value);
    ++m_position;
    return kPgnSkip;
}

template <class Char>
int BasicPgnLexer<Char>::ReadTagString(PgnToken& value)
{
    // The value ends at its last double quote before the first "]" that
    // follows a double quote, so quotes inside need no escaping; a quote or
    // backslash written with a backslash in front stands for itself.
    const size_t start = m_position + 1;
    const size_t size = m_text.size();
    size_t lastQuote = View::npos;
    size_t pos = start;
    for (; pos < size; ++pos) {
        const Char c = m_text[pos];
        if (c == '\\' && pos + 1 < size && (m_text[pos + 1] == '"' || m_text[pos + 1] == '\\'))
            ++pos;
        else if (c == '"')
            lastQuote = pos;
        else if (c == ']' && lastQuote != View::npos)
            break;
    }
    size_t end;
    if (lastQuote != View::npos) {
        end = lastQuote;
        m_position = lastQuote + 1;
    } else {
        // No closing quote: the value runs to the closing bracket or the end.
        size_t bracket = m_text.find(']', start);
        end = bracket == View::npos ? size : bracket;
        m_position = end;
    }
    std::basic_string<Char> chars;
    chars.reserve(end - start);
    for (size_t i = start; i < end; ++i) {
        if (m_text[i] == '\\' && i + 1 < end && (m_text[i + 1] == '"' || m_text[i + 1] == '\\'))
            ++i;
        chars += m_text[i];
    }
    SetText(chars, value.text);
    return kPgnTagString;
}

template <class Char>
int BasicPgnLexer<Char>::ReadComment(PgnToken& value, Char closer)
{
    const size_t start = m_position + 1;
    size_t end = m_text.find(closer, start);
    if (end == View::npos) {
        SetText(m_text.substr(start), value.text);
        m_position = m_text.size();
    } else {
        SetText(m_text.substr(start, end - start), value.text);
        m_position = end + 1;
    }
    return kPgnComment;
}

template <class Char>
int BasicPgnLexer<Char>::ReadNumber(PgnToken& value)
{
    int64_t number = 0;
    while (m_position < m_text.size() && IsDecimalDigit(m_text[m_position])) {
        number = std::min<int64_t>(number * 10 + (m_text[m_position] - '0'), INT32_MAX);
        ++m_position;
    }
    value.number = static_cast<int32_t>(number);
    return kPgnNumber;
}

template <class Char>
int BasicPgnLexer<Char>::ReadMoveToken(PgnToken& value)
{
    size_t end = m_position;
    while (end < m_text.size() && SanClassOf(m_text[end]) != kOther)
        ++end;
    const Char* chars = m_text.data() + m_position;
    size_t length = end - m_position;
    if (MatchesMoveForm(chars, length)) {
        if (auto parts = ParseSanChars(chars, length)) {
            value.move = *parts;
            m_position = end;
            return kPgnMove;
        }
    }
    ++m_position;
    return kPgnSkip;
}

template class BasicPgnLexer<wchar_t>;
template class BasicPgnLexer<char>;

} // namespace talvorn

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
    case 'K':
    case 'k': return 1;
    case 'Q':
    case 'q': return 2;
    case 'N':
    case 'n': return 3;
    case 'B':
    case 'b': return 4;
    case 'R':
    case 'r': return 5;
    case 'P':
    case 'p': return 6;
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
    if (!isLeadPiece(0) || n < 3 || !is(n - 2, kFile) || !is(n - 1, kDigit)) return false;
    size_t end = n - 2;
    pos = 1;
    if (pos < end && is(pos, kFile)) ++pos;
    if (pos < end && is(pos, kDigit)) ++pos;
    if (pos < end && is(pos, kCapture)) ++pos;
    return pos == end;
}

template <class Char>
std::optional<PgnMoveParts> ParseSanChars(const Char* chars, size_t length)
{
    PgnMoveParts parts;
    size_t end = length;
    if (end > 0 && (chars[end - 1] == '+' || chars[end - 1] == '#')) --end;
    if (end > 0 && PieceTypeOfLetter(chars[end - 1]) != 0) {
        parts.promotion = static_cast<int8_t>(PieceTypeOfLetter(chars[end - 1]));
        --end;
        if (end > 0 && chars[end - 1] == '=') --end;
    }
    if (end < 2) return std::nullopt;
    Char fileChar = chars[end - 2];
    Char rankChar = chars[end - 1];
    if (fileChar < 'a' || fileChar > 'h' || !IsDecimalDigit(rankChar)) return std::nullopt;
    parts.toSquare = static_cast<int8_t>((fileChar - 'a') * 8 + ((rankChar - '1') & 7));
    end -= 2;
    if (end > 0 && (chars[end - 1] == 'x' || chars[end - 1] == ':')) {
        parts.capture = true;
        --end;
    }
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

std::optional<PgnMoveParts> ParseSanToken(const wchar_t* chars, size_t length) { return ParseSanChars(chars, length); }

template <class Char>
bool BasicPgnLexer<Char>::Follows(const char* word) const
{
    size_t i = m_position;
    for (; *word != 0; ++word, ++i) {
        if (i >= m_text.size() || m_text[i] != static_cast<Char>(*word)) return false;
    }
    return true;
}

template <class Char>
bool BasicPgnLexer<Char>::StartsTagPair(size_t pos) const
{
    const size_t size = m_text.size();
    if (pos >= size || m_text[pos] != '[') return false;
    size_t i = pos + 1;
    while (i < size && IsAsciiLetter(m_text[i]))
        ++i;
    if (i == pos + 1) return false;
    while (i < size && (m_text[i] == ' ' || m_text[i] == '\t'))
        ++i;
    return i < size && m_text[i] == '"';
}

template <class Char>
bool BasicPgnLexer<Char>::IsTagPairLine(size_t pos) const
{
    if (!StartsTagPair(pos)) return false;
    size_t end = pos;
    while (end < m_text.size() && m_text[end] != '\n' && m_text[end] != '\r')
        ++end;
    while (end > pos && (m_text[end - 1] == ' ' || m_text[end - 1] == '\t'))
        --end;
    return end - pos >= 2 && m_text[end - 1] == ']' && m_text[end - 2] == '"';
}

template <class Char>
bool BasicPgnLexer<Char>::AtEscapeLine() const
{
    return m_text[m_position] == '%' &&
        (m_position == 0 || m_text[m_position - 1] == '\n' || m_text[m_position - 1] == '\r');
}

template <class Char>
int BasicPgnLexer<Char>::MatchSymbolWord(size_t& length) const
{
    struct Word {
        const char* text;
        int code;
    };
    // Longest first where one word begins another.
    static constexpr Word kWords[] = {
        {"+/-", 16}, {"-/+", 17}, {"+=", 14}, {"=+", 15}, {"+-", 18}, {"-+", 19}, {"=", 10},
    };
    for (const Word& word : kWords) {
        if (Follows(word.text)) {
            length = std::char_traits<char>::length(word.text);
            return word.code;
        }
    }
    const Char c = m_text[m_position];
    if constexpr (std::is_same_v<Char, wchar_t>) {
        length = 1;
        switch (c) {
        case 0xB1: return 16;   // plus-minus
        case 0x2213: return 17; // minus-plus
        case 0x2A72: return 14; // plus over equals
        case 0x2A71: return 15; // equals over plus
        case 0x221E: return 13; // infinity: unclear
        default: return 0;
        }
    } else {
        // UTF-8 forms; a lone 0xB1 is the plus-minus sign of the Western
        // single-byte code pages.
        static constexpr Word kUtf8[] = {
            {"\xC2\xB1", 16}, {"\xE2\x88\x93", 17}, {"\xE2\xA9\xB2", 14}, {"\xE2\xA9\xB1", 15}, {"\xE2\x88\x9E", 13},
        };
        if (!m_decoder || m_decoder->GetEncoding() == PgnTextDecoder::kUtf8) {
            for (const Word& word : kUtf8) {
                if (Follows(word.text)) {
                    length = std::char_traits<char>::length(word.text);
                    return word.code;
                }
            }
        }
        if (static_cast<unsigned char>(c) == 0xB1 &&
            (!m_decoder || m_decoder->GetEncoding() != PgnTextDecoder::kUtf8)) {
            length = 1;
            return 16;
        }
        return 0;
    }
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
void BasicPgnLexer<Char>::SetLimitedText(size_t start, size_t end, std::wstring& out)
{
    if (end - start > kMaxTextLength) {
        end = start + kMaxTextLength;
        ++m_damage;
    }
    SetText(m_text.substr(start, end - start), out);
}

template <class Char>
int BasicPgnLexer<Char>::NextToken(PgnToken& value)
{
    for (;;) {
        while (m_position < m_text.size() && IsBlankOrControl(m_text[m_position]))
            ++m_position;
        if (m_position >= m_text.size()) return kPgnEnd;
        if (!AtEscapeLine()) break;
        // A line that starts with "%" is for other programs: skipped whole.
        while (m_position < m_text.size() && m_text[m_position] != '\n' && m_text[m_position] != '\r')
            ++m_position;
    }

    const Char c = m_text[m_position];
    size_t symbolLength = 0;
    switch (c) {
    case '#':
    case 'X': ++m_position; return kPgnMate;
    case '$': ++m_position; return kPgnDollar;
    case '(': ++m_position; return kPgnVariationOpen;
    case ')': ++m_position; return kPgnVariationClose;
    case '*': ++m_position; return kPgnUnknownResult;
    case '+':
        if (!m_tagMode && (value.number = MatchSymbolWord(symbolLength)) != 0) {
            m_position += symbolLength;
            return kPgnMoveSymbol;
        }
        ++m_position;
        return kPgnCheck;
    case '.': ++m_position; return kPgnDot;
    case '[':
        ++m_position;
        m_tagMode = true;
        return kPgnTagOpen;
    case ']':
        ++m_position;
        m_tagMode = false;
        return kPgnTagClose;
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
        if (c == '"') return ReadTagString(value);
        ++m_position;
        return kPgnSkip;
    }

    switch (c) {
    case '{': return ReadComment(value, '}');
    case ';': return ReadComment(value, '\n');
    case '0':
        if (Follows("0-0-0")) {
            m_position += 5;
            return kPgnLongCastling;
        }
        if (Follows("0-0")) {
            m_position += 3;
            return kPgnShortCastling;
        }
        if (Follows("0-1")) {
            m_position += 3;
            return kPgnBlackWins;
        }
        return ReadNumber(value);
    case '1':
        if (Follows("1-0")) {
            m_position += 3;
            return kPgnWhiteWins;
        }
        if (Follows("1/2-1/2")) {
            m_position += 7;
            return kPgnDraw;
        }
        return ReadNumber(value);
    case '!':
    case '?': {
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
        if (Follows("O-O-O")) {
            m_position += 5;
            return kPgnLongCastling;
        }
        if (Follows("O-O")) {
            m_position += 3;
            return kPgnShortCastling;
        }
        ++m_position;
        return kPgnSkip;
    case 'Z':
        // "Z0", the null move as some programs write it.
        if (Follows("Z0")) {
            m_position += 2;
            return kPgnNullMove;
        }
        ++m_position;
        return kPgnSkip;
    case '-':
        if (Follows("--")) {
            m_position += 2;
            return kPgnNullMove;
        }
        break;
    default: break;
    }
    if (c >= '2' && c <= '9') return ReadNumber(value);
    if ((c >= 'a' && c <= 'h') || c == 'K' || c == 'Q' || c == 'R' || c == 'B' || c == 'N') return ReadMoveToken(value);
    if ((value.number = MatchSymbolWord(symbolLength)) != 0) {
        m_position += symbolLength;
        return kPgnMoveSymbol;
    }
    ++m_position;
    return kPgnSkip;
}

template <class Char>
int BasicPgnLexer<Char>::ReadTagString(PgnToken& value)
{
    // The value ends at its last double quote before the first "]" that
    // follows a double quote, so quotes inside need no escaping; a quote or
    // backslash written with a backslash in front stands for itself. A line
    // that starts the next tag pair ends a value that lacks its "]".
    const size_t start = m_position + 1;
    const size_t size = m_text.size();
    size_t lastQuote = View::npos;
    size_t bracket = View::npos;
    size_t pos = start;
    const bool scanned = start >= m_quoteFreeFrom && start < m_quoteFreeEnd;
    if (scanned) {
        // Scanned before without a closing quote: it ends where that scan did.
        pos = m_quoteFreeEnd;
        if (start > m_quoteFreeBracket) {
            // The first "]" of the stretch lies behind: search on from here.
            m_quoteFreeBracket = m_text.substr(0, pos).find(']', start);
        }
        bracket = m_quoteFreeBracket;
    }
    for (; pos < size && !scanned; ++pos) {
        const Char c = m_text[pos];
        if (c == '\\' && pos + 1 < size && (m_text[pos + 1] == '"' || m_text[pos + 1] == '\\'))
            ++pos;
        else if (c == '"')
            lastQuote = pos;
        else if (c == ']') {
            if (bracket == View::npos) bracket = pos;
            if (lastQuote != View::npos) break;
        } else if (c == '\n' && StartsTagPair(pos + 1))
            break;
    }
    size_t end;
    if (lastQuote != View::npos) {
        end = lastQuote;
        m_position = lastQuote + 1;
    } else {
        if (!scanned) {
            m_quoteFreeFrom = start;
            m_quoteFreeEnd = pos;
            m_quoteFreeBracket = bracket;
        }
        // No closing quote: the value runs to the closing bracket, the line
        // before the next tag pair or the end.
        end = bracket != View::npos && bracket < pos ? bracket : pos;
        m_position = end;
    }
    if (end - start > kMaxTextLength) {
        end = start + kMaxTextLength;
        ++m_damage;
    }
    std::basic_string<Char> chars;
    chars.reserve(end - start);
    for (size_t i = start; i < end; ++i) {
        Char c = m_text[i];
        if (c == '\\' && i + 1 < end && (m_text[i + 1] == '"' || m_text[i + 1] == '\\'))
            c = m_text[++i];
        else if (c == '\r' && i + 1 < end && m_text[i + 1] == '\n')
            continue;
        else if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
        chars += c;
    }
    SetText(chars, value.text);
    return kPgnTagString;
}

template <class Char>
int BasicPgnLexer<Char>::ReadComment(PgnToken& value, Char closer)
{
    const size_t start = m_position + 1;
    size_t end;
    if (closer == '}' && start >= m_braceSearchFrom && start <= m_braceAt) {
        end = m_braceAt;
    } else {
        end = m_text.find(closer, start);
        if (closer == '}') {
            m_braceSearchFrom = start;
            m_braceAt = end;
        }
    }
    bool closed = end != View::npos;
    if (!closed) end = m_text.size();
    if (closer == '}') {
        // A comment left open ends before a line that holds a tag pair and
        // nothing else; a line of the comment's own text that begins with
        // one ("[Event \"X\"] was here") does not end it.
        for (size_t line = m_text.find('\n', start); line < end; line = m_text.find('\n', line + 1)) {
            if (IsTagPairLine(line + 1)) {
                end = line;
                closed = false;
                break;
            }
        }
        if (!closed) {
            ++m_damage;
            ++m_openComments;
        }
    }
    SetLimitedText(start, end, value.text);
    m_position = closed ? end + 1 : end;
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
    // Every character of a run gets its turn when the run fails as a whole,
    // but a run is scanned once: a suffix longer than the longest move form
    // fails without a look.
    constexpr size_t kLongestMove = 6;
    size_t end = m_runEnd;
    if (m_position >= m_runEnd) {
        end = m_position;
        while (end < m_text.size() && SanClassOf(m_text[end]) != kOther)
            ++end;
        m_runEnd = end;
    }
    const Char* chars = m_text.data() + m_position;
    size_t length = end - m_position;
    if (length == 1 && chars[0] == 'N') {
        // "N" on its own: a novelty.
        ++m_position;
        value.number = 146;
        return kPgnMoveSymbol;
    }
    // The bishop's lower-case letter is also a file, so "d7d8b" is one run:
    // a coordinate move onto the last rank with "b" is that promotion.
    if (length == 5 && chars[4] == 'b' && MatchesMoveForm(chars, 4) && SanClassOf(chars[2]) == kFile &&
        (chars[3] == '1' || chars[3] == '8')) {
        if (auto parts = ParseSanChars(chars, length)) {
            value.move = *parts;
            m_position = end;
            return kPgnMove;
        }
    }
    if (length <= kLongestMove && MatchesMoveForm(chars, length)) {
        // Engines write the promotion of a coordinate move in lower case (d7d8q).
        if (length == 4 && SanClassOf(chars[0]) == kFile && SanClassOf(chars[2]) == kFile && end < m_text.size() &&
            (m_text[end] == 'q' || m_text[end] == 'r' || m_text[end] == 'b' || m_text[end] == 'n') &&
            (end + 1 == m_text.size() || !IsAsciiLetter(m_text[end + 1]))) {
            ++length;
            ++end;
        }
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

#pragma once
// Cuts PGN text into tokens. The lexer never reads outside the text it is
// given and every call moves on by at least one character until the end.

#include "core/pgn/PgnToken.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace talvorn {

// Character classes of move tokens. The table is a constant built by the
// compiler; callers may still ask for it before reading (it costs nothing).
void InitSanCharClasses();

class PgnTextDecoder;

// Works on wide text, or on the bytes of a file (Char = char): then the
// values of tag names, tag strings and comments are decoded by the decoder,
// and every byte above 127 is a character that starts no token, as its
// decoded character would be.
template <class Char>
class BasicPgnLexer {
public:
    using View = std::basic_string_view<Char>;

    explicit BasicPgnLexer(View text, const PgnTextDecoder* decoder = nullptr) : m_text(text), m_decoder(decoder) { }

    // The next token's kind; its value goes to `value`.
    int NextToken(PgnToken& value);

    // The longest tag value or comment kept; a longer one is cut there.
    static constexpr size_t kMaxTextLength = size_t(1) << 20;

    size_t GetPosition() const { return m_position; }
    void SetPosition(size_t position)
    {
        m_position = position;
        m_runEnd = 0;
        m_quoteFreeFrom = m_quoteFreeEnd = 0;
        m_braceSearchFrom = m_braceAt = m_quoteFreeBracket = View::npos;
    }
    bool InTagMode() const { return m_tagMode; }
    void SetTagMode(bool on) { m_tagMode = on; }
    // Number of damaged tokens read so far: a comment not closed before the
    // end of the text or before the next game's tag section, a tag value or
    // comment cut at kMaxTextLength.
    int GetDamageCount() const { return m_damage; }
    // Number of comments among them not closed: the text of their game was
    // cut off (a download cut short).
    int GetOpenCommentCount() const { return m_openComments; }

private:
    int ReadTagString(PgnToken& value);
    int ReadComment(PgnToken& value, Char closer);
    int ReadNumber(PgnToken& value);
    int ReadMoveToken(PgnToken& value);
    bool Follows(const char* word) const;
    // Whether a tag pair ("[", a name, blanks, a double quote) starts at `pos`.
    bool StartsTagPair(size_t pos) const;
    // Whether the line at `pos` is a tag pair alone: it starts one and ends
    // in a double quote and "]" (blanks after them allowed).
    bool IsTagPairLine(size_t pos) const;
    // The cursor stands on a "%" at the start of a line: an escape line.
    bool AtEscapeLine() const;
    // The glyph code of an annotation symbol written as text at the cursor
    // ("+-", "=", "±" ...) and its length; 0 when none stands there.
    int MatchSymbolWord(size_t& length) const;
    void SetLimitedText(size_t start, size_t end, std::wstring& out);
    void SetText(View chars, std::wstring& out) const;

    View m_text;
    const PgnTextDecoder* m_decoder;
    size_t m_position = 0;
    bool m_tagMode = false;
    // End of the run of move characters last scanned: a failed move token
    // is not scanned again from each of its characters.
    size_t m_runEnd = 0;
    // The last search for a "}" from m_braceSearchFrom found it at m_braceAt
    // (npos: none up to the end), so that open comments in a row do not
    // search the rest of the text again each.
    size_t m_braceSearchFrom = View::npos;
    size_t m_braceAt = View::npos;
    // A tag value scan from m_quoteFreeFrom met no closing quote up to
    // m_quoteFreeEnd: a value starting inside that stretch ends there too.
    size_t m_quoteFreeFrom = 0;
    size_t m_quoteFreeEnd = 0;
    size_t m_quoteFreeBracket = View::npos; // its first "]" after the last value's start
    int m_damage = 0;
    int m_openComments = 0;
};

using PgnLexer = BasicPgnLexer<wchar_t>;
using PgnByteLexer = BasicPgnLexer<char>;

// Takes a move token apart from its last character backwards; nothing when
// the text has no target square.
std::optional<PgnMoveParts> ParseSanToken(const wchar_t* chars, size_t length);

} // namespace talvorn

#pragma once
// Cuts PGN text into tokens. The lexer never reads outside the text it is
// given and every call moves on by at least one character until the end.

#include "core/pgn/PgnToken.h"

#include <cstddef>
#include <optional>
#include <string_view>

// Character classes of move tokens; built once, before the first token.
void InitSanCharClasses();

class PgnLexer {
public:
    explicit PgnLexer(std::wstring_view text) : m_text(text) {}

    // The next token's kind; its value goes to `value`.
    int NextToken(PgnToken& value);

    size_t GetPosition() const { return m_position; }
    void SetPosition(size_t position) { m_position = position; }
    bool InTagMode() const { return m_tagMode; }
    void SetTagMode(bool on) { m_tagMode = on; }

private:
    int ReadTagString(PgnToken& value);
    int ReadComment(PgnToken& value, wchar_t closer);
    int ReadNumber(PgnToken& value);
    int ReadMoveToken(PgnToken& value);
    bool Follows(std::wstring_view word) const;

    std::wstring_view m_text;
    size_t m_position = 0;
    bool m_tagMode = false;
};

// Takes a move token apart from its last character backwards; nothing when
// the text has no target square.
std::optional<PgnMoveParts> ParseSanToken(const wchar_t* chars, size_t length);

#pragma once
// Turns the bytes of a PGN file's text values (tag names and strings,
// comments) into wide text, the way the whole file is decoded (the code page
// DetectTextCodePage gives it). The lexer
// works on the bytes and decodes only these values.

#include <string>
#include <string_view>

namespace talvorn {

class PgnTextDecoder {
public:
    enum Encoding { kUtf8, kSingleByte };

    // The decoder for text in a code page: UTF-8, or (any other) the system
    // ANSI code page's single bytes.
    static PgnTextDecoder ForCodePage(unsigned codePage);
    explicit PgnTextDecoder(Encoding encoding);

    Encoding GetEncoding() const { return m_encoding; }
    // Replaces `out` by the decoded bytes.
    void Decode(std::string_view bytes, std::wstring& out) const;

private:
    Encoding m_encoding;
    std::wstring m_upperHalf; // single byte: the characters of 0x80-0xFF
};

} // namespace talvorn

#pragma once
// Turns the bytes of a PGN file's text values (tag names and strings,
// comments) into wide text, the way the whole file would be decoded: as UTF-8
// when the file is valid UTF-8, else in the system ANSI code page. The lexer
// works on the bytes and decodes only these values.

#include <string>
#include <string_view>

namespace talvorn {

class PgnTextDecoder {
public:
    enum Encoding { kUtf8, kSingleByte };

    // The decoder for a file's bytes (without a byte-order mark).
    static PgnTextDecoder ForFileBytes(std::string_view bytes);
    explicit PgnTextDecoder(Encoding encoding);

    Encoding GetEncoding() const { return m_encoding; }
    // Replaces `out` by the decoded bytes.
    void Decode(std::string_view bytes, std::wstring& out) const;

private:
    Encoding m_encoding;
    std::wstring m_upperHalf; // single byte: the characters of 0x80-0xFF
};

// True when the bytes are valid UTF-8.
bool IsValidUtf8(std::string_view bytes);

} // namespace talvorn

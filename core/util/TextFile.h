#pragma once
// Reads text files line by line in the encoding their byte-order mark names:
// EF BB BF UTF-8, FF FE UTF-16 little-endian, FE FF UTF-16 big-endian; a file
// without a mark is UTF-8 when it is valid UTF-8, else in the system ANSI code
// page (the decision of TextEncoding.h).

#include "core/util/CodePage.h"
#include "platform/File.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace talvorn {

// The code page of the first byte-order mark that begins the data, with the
// mark's length; 0 (and a length of 0) when none does.
unsigned FindByteOrderMark(const void* bytes, size_t count, size_t& markLength);

// Seeks to 0, writes the mark of the code page and sets the stream's length to
// the mark's length. Returns that length; a code page without a mark writes
// nothing and returns 0.
size_t WriteByteOrderMark(CFile& stream, unsigned codePage);

class CTextFile {
public:
    CTextFile() = default;
    CTextFile(const CTextFile&) = delete;
    CTextFile& operator=(const CTextFile&) = delete;

    // Attaches the reader to a stream and detects its encoding from the mark
    // at offset 0, leaving the stream at the first text byte. A stream
    // without a mark is read through when text outside ASCII first needs
    // decoding (or the code page is asked for) to decide between UTF-8 and
    // the system ANSI code page. An empty stream is left untouched, unless
    // markNewFile is set: then the UTF-8 mark is written into it (a newly
    // created text file starts with it). A write failure raises
    // CFileException.
    void Open(CFile& stream, bool markNewFile = false);

    // Reads the next line from the stream's current position into line,
    // keeping its line feed and any carriage return before it, and leaves the
    // stream just after the line. False (and an empty line) at the end.
    bool ReadLine(std::wstring& line);

    // Decodes bytes in the file's code page.
    void DecodeBytes(const void* bytes, size_t count, std::wstring& text) const;
    // Seeks to offset, reads count bytes (fewer at the end) and decodes them.
    void ReadStringAt(uint64_t offset, size_t count, std::wstring& text);

    // Decides the code page of a file without a mark (reading it through)
    // when that was not done yet.
    unsigned GetCodePage() const;
    uint64_t GetTextOffset() const { return m_textOffset; }
    bool IsUtf16() const { return m_utf16; }
    // Known from the mark alone: asks for no decision.
    bool IsUtf16BigEndian() const { return m_utf16 && m_codePage == kCodePageUtf16Be; }

private:
    CFile* m_stream = nullptr;
    void Decide() const;

    mutable unsigned m_codePage = 0;
    mutable bool m_decided = true;
    uint64_t m_textOffset = 0;
    bool m_utf16 = false;
    std::vector<char> m_buffer;
};

} // namespace talvorn

#pragma once
// Reads text files line by line in the encoding their byte-order mark names:
// EF BB BF UTF-8, FF FE UTF-16 little-endian, FE FF UTF-16 big-endian, and
// no mark the system ANSI code page.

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
    // at offset 0, leaving the stream at the first text byte. An empty stream
    // is read as the system ANSI code page and left untouched, unless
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

    unsigned GetCodePage() const { return m_codePage; }
    uint64_t GetTextOffset() const { return m_textOffset; }
    bool IsUtf16() const { return m_utf16; }

private:
    CFile* m_stream = nullptr;
    unsigned m_codePage = 0;
    uint64_t m_textOffset = 0;
    bool m_utf16 = false;
    std::vector<char> m_buffer;
};

} // namespace talvorn

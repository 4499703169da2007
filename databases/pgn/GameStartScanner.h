#pragma once
// Finds where games start in PGN text fed in pieces. A game starts at a "["
// that begins a line (blanks and tabs before it allowed) when it is the first
// text, follows an empty line (two line breaks of one kind; a line of blanks
// and tabs only counts as empty), or follows a line that ends in a game
// result ("1-0", "0-1", "1/2-1/2", "*") — results that run into the next
// game's tags are common in collected files. Escape lines (a "%" at the start
// of a line) are passed over. UTF-16 text is read in 16-bit
// units; offsets are byte offsets either way.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace talvorn {

class CGameStartScanner {
public:
    // unitBytes: 1 for byte code pages, 2 for UTF-16 (bigEndian picks the
    // byte order). offset: the file offset of the first byte fed.
    // atTextStart: the first byte fed starts the text (else it lies somewhere
    // inside a line).
    CGameStartScanner(int unitBytes, bool bigEndian, uint64_t offset, bool atTextStart = true);

    // Scans the bytes; found starts are appended to starts. A unit split
    // between two calls is joined.
    void Feed(const uint8_t* bytes, size_t count, std::vector<uint64_t>& starts);

    // How many line breaks the text fed so far needs so that it ends with an
    // empty line: 0, 1 or 2 (2 when it ends inside an escape line).
    int MissingLineBreaks() const;
    // The last line break seen ("\r\n", "\n" or "\r"); empty when none.
    const char* LastLineBreak() const { return m_lastBreak; }

private:
    void Unit(uint32_t c, uint64_t offset, std::vector<uint64_t>& starts);
    bool TailIsResult() const;
    void PushTail(char c)
    {
        m_tail = m_tail << 8 | static_cast<uint8_t>(c);
        if (m_tailLength < 8) ++m_tailLength;
    }
    char TailBack() const { return static_cast<char>(m_tail & 0xFF); }

    int m_unitBytes;
    bool m_bigEndian;
    uint64_t m_offset;
    uint8_t m_pending[2] = {};
    int m_pendingCount = 0;
    int m_crCount = 2;
    int m_lfCount = 2;
    // Nothing but blanks since the last line break (or the text's start).
    bool m_lineStart = true;
    // The line just ended (or the text up to here on this line) ends in a result.
    bool m_afterResult = false;
    // The last characters of the current line's last word run (blanks kept
    // as one), newest in the lowest byte: a shift per character.
    uint64_t m_tail = 0;
    int m_tailLength = 0; // at most 8
    // A blank or the line start came before the tail's last run of non-blanks.
    bool m_tailWordStart = true;
    uint32_t m_previous = 0;
    // Nothing has been fed yet of a text fed from its start.
    bool m_atTextStart = true;
    // Inside an escape line ("%" at a line's start), up to its line break.
    bool m_escapeLine = false;
    // The escape line ended with "\r": a "\n" right after it is its too.
    bool m_swallowLineFeed = false;
    const char* m_lastBreak = "";
};

} // namespace talvorn

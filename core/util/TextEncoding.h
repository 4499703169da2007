#pragma once
// The one decision of how the bytes of a text file are read: by the
// byte-order mark that begins them; without a mark as UTF-8 when all the
// bytes are valid UTF-8, else in the system ANSI code page. Every reader of a
// file (the program's databases, the tools, searches, the clipboard) asks
// here, so that they all read the same characters.

#include "platform/File.h"

#include <cstddef>
#include <string_view>

namespace talvorn {

// Checks UTF-8 validity of bytes handed in pieces: a sequence may be split
// between two pieces.
class CUtf8Validity {
public:
    void Feed(std::string_view bytes);
    // True when no invalid sequence was fed; at the end also no sequence is
    // left open.
    bool StillValid() const { return !m_invalid; }
    bool IsValidWhole() const { return !m_invalid && m_pending == 0; }

private:
    void StartSequence(unsigned char lead);

    bool m_invalid = false;
    unsigned m_pending = 0;     // continuation bytes the last sequence still needs
    unsigned char m_low = 0x80; // the range the next continuation byte must lie in
    unsigned char m_high = 0xBF;
};

// True when the bytes are well-formed UTF-8 by the Unicode standard: no
// overlong form, surrogate, code point above U+10FFFF, stray continuation
// byte or cut-off sequence.
bool IsValidUtf8(std::string_view bytes);

// The code page a text without a byte-order mark is read in, given whether
// its bytes are valid UTF-8: UTF-8, else 0 (the system ANSI code page).
unsigned UnmarkedTextCodePage(bool validUtf8);

// The code page of a whole text's bytes, with the length of its mark (0
// without one).
unsigned DetectTextCodePage(std::string_view bytes, size_t& markLength);

// The same for a stream, read from offset 0 in blocks; its position is left
// where the reading ended.
unsigned DetectStreamCodePage(CFile& stream, size_t& markLength);

} // namespace talvorn

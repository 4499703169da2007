#pragma once
// Conversions between wide text and the byte forms the program meets: the
// Windows code pages 1250, 1251, 1252 and 1254 (by our own tables), UTF-8 and
// UTF-16 in either byte order. Code page 0 stands for the system ANSI code
// page, 1252 unless changed by SetSystemAnsiCodePage.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace talvorn {

constexpr unsigned kCodePageAnsi = 0;
constexpr unsigned kCodePageUtf8 = 65001;
constexpr unsigned kCodePageCentralEurope = 1250;
constexpr unsigned kCodePageCyrillic = 1251;
constexpr unsigned kCodePageWesternEurope = 1252;
constexpr unsigned kCodePageTurkish = 1254;
// The program's own numbers for the two UTF-16 byte orders.
constexpr unsigned kCodePageUtf16Le = 0xFF000000u;
constexpr unsigned kCodePageUtf16Be = 0xFF000001u;

// The code page that code page 0 stands for. Thread-safe.
unsigned GetSystemAnsiCodePage();
// Accepts 1250, 1251, 1252, 1254 and 65001; throws CInvalidArgException for
// any other number.
void SetSystemAnsiCodePage(unsigned codePage);

// True for the numbers the conversions below accept.
bool IsSupportedCodePage(unsigned codePage);
bool IsUtf16CodePage(unsigned codePage);

// Bytes in a code page to wide text. Single-byte pages map every byte (bytes
// a page leaves undefined decode to the code point of the same value); UTF-8
// and UTF-16 decode invalid sequences to U+FFFD, and an odd last byte of
// UTF-16 is not part of any character. Throws CInvalidArgException for an
// unsupported code page.
std::wstring CodePageToWide(std::string_view bytes, unsigned codePage);
// Wide text to the bytes of a code page. Characters a single-byte page can't
// hold become '?'. Throws CInvalidArgException for an unsupported code page.
std::string WideToCodePage(std::wstring_view text, unsigned codePage);

// True when every character of the text reads back from its bytes in the
// code page: always for UTF-8 and UTF-16.
bool CodePageHolds(std::wstring_view text, unsigned codePage);
// The code page's name for the user: "the Western European code page
// (Windows-1252)", "UTF-8".
std::wstring DescribeCodePage(unsigned codePage);

// UTF-16 byte forms. Surrogate pairs join into one code point; lone
// surrogates decode to U+FFFD. Code points above U+FFFF encode as pairs.
std::wstring Utf16ToWide(std::string_view bytes, bool bigEndian);
std::string WideToUtf16(std::wstring_view text, bool bigEndian);
// The same for UTF-16 held in 16-bit units (texts crossing library boundaries).
std::wstring Utf16UnitsToWide(std::u16string_view units);
std::u16string WideToUtf16Units(std::wstring_view text);

// Swaps the two bytes of each unit in place. A negative count swaps up to
// (not including) the first zero unit.
void ByteSwap16(uint16_t* units, std::ptrdiff_t count);

// Decoded text held with its length, as the binary readers pass it around.
class CWideTextBuffer {
public:
    CWideTextBuffer(const void* bytes, size_t count, unsigned codePage);
    const wchar_t* Data() const { return m_text.c_str(); }
    size_t Length() const { return m_text.size(); }
    const std::wstring& Text() const { return m_text; }

private:
    std::wstring m_text;
};

// Encoded bytes of a text with their count (a zero byte follows them).
class CEncodedTextBuffer {
public:
    CEncodedTextBuffer(std::wstring_view text, unsigned codePage);
    const char* Data() const { return m_bytes.c_str(); }
    size_t Length() const { return m_bytes.size(); }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

} // namespace talvorn

/*
 * Converts text between wide strings and bytes in UTF-8, UTF-16 or one of four single-byte Windows
 * code pages. The public conversions first resolve the ANSI placeholder to the configured page,
 * then hand UTF-8 and UTF-16 to their own routines, and only then use the tables. Decoding a
 * single-byte page indexes its table directly, while encoding searches a sorted reverse copy. Wide
 * characters hold whole code points, so wchar_t must be wider than 16 bits; surrogate pairs exist
 * only on the UTF-16 side.
 */
#include "core/util/CodePage.h"

#include "platform/Exception.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
#include <utility>
#include <vector>

namespace talvorn {

namespace {

// Bytes a page leaves undefined decode to the code point of the same value, as
// the system conversion does.
// Bytes 0x80-0xFF of code page 1250.
constexpr std::array<char16_t, 128> kUpperHalf1250 = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Bytes 0x80-0xFF of code page 1251.
constexpr std::array<char16_t, 128> kUpperHalf1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Bytes 0x80-0xFF of code page 1252.
constexpr std::array<char16_t, 128> kUpperHalf1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// Bytes 0x80-0xFF of code page 1254.
constexpr std::array<char16_t, 128> kUpperHalf1254 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x008D, 0x008E, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x011E, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF,
};
// The one piece of state that can change, shared by all threads. Relaxed access is enough because
// the number stands alone and no other data is published through it.
std::atomic<unsigned> g_systemAnsiCodePage{kCodePageWesternEurope};

// Returns null for a page without a table, which the callers use as the test for an unsupported
// page. UTF-8 and UTF-16 also give null, so they have to be dealt with before this is called.
const std::array<char16_t, 128>* UpperHalf(unsigned codePage)
{
    switch (codePage) {
    case kCodePageCentralEurope: return &kUpperHalf1250;
    case kCodePageCyrillic: return &kUpperHalf1251;
    case kCodePageWesternEurope: return &kUpperHalf1252;
    case kCodePageTurkish: return &kUpperHalf1254;
    default: return nullptr;
    }
}

// Characters of the upper half sorted for lookup when encoding.
using ReverseTable = std::vector<std::pair<char16_t, unsigned char>>;

// Pairs each character with its byte, such as 0x20AC with 0x80 for page 1252, and sorts by
// character. UpperByte's binary search relies on that order.
ReverseTable BuildReverse(const std::array<char16_t, 128>& upper)
{
    ReverseTable table;
    for (unsigned i = 0; i < 128; ++i)
        table.emplace_back(upper[i], static_cast<unsigned char>(0x80 + i));
    std::sort(table.begin(), table.end());
    return table;
}

// All four tables are built on the first call and then kept; the initialisation of local statics
// is thread-safe. The default branch stands for page 1252 only, because both callers have already
// rejected pages that UpperHalf does not know.
const ReverseTable& Reverse(unsigned codePage)
{
    static const ReverseTable t1250 = BuildReverse(kUpperHalf1250);
    static const ReverseTable t1251 = BuildReverse(kUpperHalf1251);
    static const ReverseTable t1252 = BuildReverse(kUpperHalf1252);
    static const ReverseTable t1254 = BuildReverse(kUpperHalf1254);
    switch (codePage) {
    case kCodePageCentralEurope: return t1250;
    case kCodePageCyrillic: return t1251;
    case kCodePageTurkish: return t1254;
    default: return t1252;
    }
}

// The byte of a character above ASCII in a single-byte page; nothing when
// the page lacks it.
std::optional<unsigned char> UpperByte(const ReverseTable& reverse, uint32_t c)
{
    // Checked before narrowing: 0x120AC cut to 16 bits would be 0x20AC and would match the euro
    // sign.
    if (c > 0xFFFF) return std::nullopt;
    const auto key = static_cast<char16_t>(c);
    const auto it = std::lower_bound(reverse.begin(), reverse.end(), key,
                                     [](const auto& entry, char16_t value) { return entry.first < value; });
    // The search yields the first entry that is not smaller, which may be a different character or
    // the end of the table.
    if (it == reverse.end() || it->first != key) return std::nullopt;
    return it->second;
}

// One replacement is enough, since SetSystemAnsiCodePage stores only UTF-8 or a page that has a
// table.
unsigned Resolve(unsigned codePage) { return codePage == kCodePageAnsi ? GetSystemAnsiCodePage() : codePage; }

// Being marked as never returning, it lets callers use the table right after their null check.
[[noreturn]] void ThrowUnsupported(unsigned codePage)
{
    throw CInvalidArgException(L"unsupported code page " + std::to_wstring(codePage));
}

bool IsSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Expects a unit of at most 16 bits: 0x20AC is appended as 20 AC in big-endian order and as AC 20
// otherwise.
void AppendUnit(std::string& out, uint32_t unit, bool bigEndian)
{
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    if (bigEndian) {
        out.push_back(high);
        out.push_back(low);
    } else {
        out.push_back(low);
        out.push_back(high);
    }
}

// Joins surrogate pairs into single characters, with unitAt hiding where the units come from and
// in which byte order. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Malformed input
// never fails; it yields replacement characters.
template <typename UnitAt>
std::wstring DecodeUtf16(size_t count, UnitAt unitAt)
{
    std::wstring text;
    text.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t unit = unitAt(i);
        // The bound comes first, so a high surrogate at the very end does not cause a read past
        // the data.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
            const uint32_t next = unitAt(i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                text.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00)));
                // Steps over the low half, which has been used; the loop itself steps over the
                // high half.
                ++i;
                continue;
            }
        }
        // A half without its partner becomes U+FFFD. After a high half only that unit is replaced,
        // and the next one is looked at afresh.
        text.push_back(IsSurrogate(unit) ? L'\xFFFD' : static_cast<wchar_t>(unit));
    }
    return text;
}

// Calls put(unit) for each UTF-16 unit of the text.
template <typename Put>
void EncodeUtf16(std::wstring_view text, Put put)
{
    for (const wchar_t ch : text) {
        uint32_t c = static_cast<uint32_t>(ch);
        // Surrogate values and numbers above 0x10FFFF are not characters. They are replaced before
        // the split below, which could not represent them.
        if (c > 0x10FFFF || IsSurrogate(c)) c = 0xFFFD;
        if (c >= 0x10000) {
            // Leaves 20 bits, ten for each half: 0x1F600 becomes 0xF600, which splits into 0x3D
            // and 0x200 and gives D83D DE00.
            c -= 0x10000;
            put(0xD800 + (c >> 10));
            put(0xDC00 + (c & 0x3FF));
        } else {
            put(c);
        }
    }
}

} // namespace

unsigned GetSystemAnsiCodePage() { return g_systemAnsiCodePage.load(std::memory_order_relaxed); }

void SetSystemAnsiCodePage(unsigned codePage)
{
    // Tested before the store, so a rejected page leaves the old setting in force. UTF-16 is
    // refused here although the conversions support it.
    if (codePage != kCodePageUtf8 && UpperHalf(codePage) == nullptr) ThrowUnsupported(codePage);
    g_systemAnsiCodePage.store(codePage, std::memory_order_relaxed);
}

bool IsUtf16CodePage(unsigned codePage) { return codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be; }

// Answers without throwing, so a page can be tested ahead of the conversions, which throw for an
// unsupported one.
bool IsSupportedCodePage(unsigned codePage)
{
    return codePage == kCodePageAnsi || codePage == kCodePageUtf8 || IsUtf16CodePage(codePage) ||
        UpperHalf(codePage) != nullptr;
}

// Bytes below 0x80 are taken over as they are; the others index the table from 0x80, so 0x80 in
// page 1252 becomes U+20AC. Each byte of a single-byte page gives exactly one character.
std::wstring CodePageToWide(std::string_view bytes, unsigned codePage)
{
    codePage = Resolve(codePage);
    if (codePage == kCodePageUtf8) return Utf8ToWide(bytes);
    if (IsUtf16CodePage(codePage)) return Utf16ToWide(bytes, codePage == kCodePageUtf16Be);
    const auto* upper = UpperHalf(codePage);
    if (upper == nullptr) ThrowUnsupported(codePage);
    std::wstring text;
    text.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        text.push_back(byte < 0x80 ? static_cast<wchar_t>(byte) : static_cast<wchar_t>((*upper)[byte - 0x80]));
    }
    return text;
}

// Characters the page lacks become '?', and the loss is not reported; CodePageHolds tells
// beforehand. U+0104 is byte 0xA5 in page 1250 but '?' in page 1252.
std::string WideToCodePage(std::wstring_view text, unsigned codePage)
{
    codePage = Resolve(codePage);
    if (codePage == kCodePageUtf8) return WideToUtf8(text);
    if (IsUtf16CodePage(codePage)) return WideToUtf16(text, codePage == kCodePageUtf16Be);
    if (UpperHalf(codePage) == nullptr) ThrowUnsupported(codePage);
    const ReverseTable& reverse = Reverse(codePage);
    std::string bytes;
    bytes.reserve(text.size());
    for (const wchar_t ch : text) {
        const auto c = static_cast<uint32_t>(ch);
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
            continue;
        }
        bytes.push_back(static_cast<char>(UpperByte(reverse, c).value_or('?')));
    }
    return bytes;
}

// Uses the same lookup as WideToCodePage, so for a single-byte page true means that no character
// turns into '?'. For UTF-8 and UTF-16 the text is not examined at all, and an empty text fits
// every supported page.
bool CodePageHolds(std::wstring_view text, unsigned codePage)
{
    codePage = Resolve(codePage);
    if (codePage == kCodePageUtf8 || IsUtf16CodePage(codePage)) return true;
    if (UpperHalf(codePage) == nullptr) ThrowUnsupported(codePage);
    const ReverseTable& reverse = Reverse(codePage);
    return std::all_of(text.begin(), text.end(), [&reverse](wchar_t ch) {
        const auto c = static_cast<uint32_t>(ch);
        return c < 0x80 || UpperByte(reverse, c).has_value();
    });
}

// The page is resolved first, so the ANSI placeholder is described by the page in effect. An
// unknown page is named by its number instead of throwing, which suits the text of an error
// message.
std::wstring DescribeCodePage(unsigned codePage)
{
    switch (Resolve(codePage)) {
    case kCodePageCentralEurope: return L"the Central European code page (Windows-1250)";
    case kCodePageCyrillic: return L"the Cyrillic code page (Windows-1251)";
    case kCodePageWesternEurope: return L"the Western European code page (Windows-1252)";
    case kCodePageTurkish: return L"the Turkish code page (Windows-1254)";
    case kCodePageUtf8: return L"UTF-8";
    case kCodePageUtf16Le: return L"UTF-16 little-endian";
    case kCodePageUtf16Be: return L"UTF-16 big-endian";
    default: return L"the code page " + std::to_wstring(codePage);
    }
}

// Only whole units are decoded, so an odd last byte is ignored: 5 bytes give 2 units. A byte order
// mark gets no special treatment; the caller states the order.
std::wstring Utf16ToWide(std::string_view bytes, bool bigEndian)
{
    // Read as unsigned, or bytes from 0x80 up could turn negative and spoil the combined unit.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    return DecodeUtf16(bytes.size() / 2, [data, bigEndian](size_t i) -> uint32_t {
        const uint32_t first = data[2 * i];
        const uint32_t second = data[2 * i + 1];
        return bigEndian ? (first << 8) | second : (second << 8) | first;
    });
}

std::string WideToUtf16(std::wstring_view text, bool bigEndian)
{
    std::string bytes;
    // Exact for characters up to 0xFFFF; those above take 4 bytes and may make the string grow.
    bytes.reserve(text.size() * 2);
    EncodeUtf16(text, [&bytes, bigEndian](uint32_t unit) { AppendUnit(bytes, unit, bigEndian); });
    return bytes;
}

// The units are already numbers in host order, so no byte order is involved here.
std::wstring Utf16UnitsToWide(std::u16string_view units)
{
    return DecodeUtf16(units.size(), [units](size_t i) -> uint32_t { return units[i]; });
}

// The counterpart of Utf16UnitsToWide; a character above 0xFFFF adds two units, so the result can
// be longer than the text.
std::u16string WideToUtf16Units(std::wstring_view text)
{
    std::u16string units;
    units.reserve(text.size());
    EncodeUtf16(text, [&units](uint32_t unit) { units.push_back(static_cast<char16_t>(unit)); });
    return units;
}

// Swaps in place, 0x1234 becoming 0x3412. A negative count means that the units end with a zero,
// which is recognised before swapping because zero is the same in either order; the terminator
// must then be present. A null pointer is accepted and does nothing.
void ByteSwap16(uint16_t* units, std::ptrdiff_t count)
{
    if (units == nullptr) return;
    for (std::ptrdiff_t i = 0; count < 0 ? units[i] != 0 : i < count; ++i)
        units[i] = static_cast<uint16_t>((units[i] << 8) | (units[i] >> 8));
}

// A null pointer counts as empty text whatever the count says. The conversion runs here in the
// constructor, so an unsupported page throws before the object exists.
CWideTextBuffer::CWideTextBuffer(const void* bytes, size_t count, unsigned codePage)
    : m_text(CodePageToWide(std::string_view(static_cast<const char*>(bytes), bytes ? count : 0), codePage))
{ }

// Encodes once on construction and keeps the bytes in the object, with the same '?' replacement
// and the same exception as WideToCodePage.
CEncodedTextBuffer::CEncodedTextBuffer(std::wstring_view text, unsigned codePage)
    : m_bytes(WideToCodePage(text, codePage))
{ }

} // namespace talvorn

/*
 * Converts texts between memory and the byte strings of binary records. Writers convert first, cut
 * the result to what the length field can carry, then write length, bytes and one zero byte.
 * Readers take the whole stored length, or what is left of the stream, and only then end the text
 * at its first zero, so the stream stands after the field even when the text is shorter.
 */
#include "core/util/StreamStrings.h"

#include "core/util/BinaryStream.h"
#include "core/util/CodePage.h"

#include <algorithm>
#include <string_view>

namespace talvorn {

namespace {

// The text of bytes read from a record: it ends at the first zero byte (at
// the first zero unit for UTF-16).
std::wstring DecodeUpToZero(std::string_view bytes, unsigned codePage)
{
    // UTF-16 is searched in pairs, since a letter such as "A" has a zero byte of its own. The
    // bytes 41 00 42 00 00 00 stop at unit 2 and give "AB"; an odd last byte is ignored.
    if (IsUtf16CodePage(codePage)) {
        size_t units = bytes.size() / 2;
        for (size_t i = 0; i < units; ++i)
            if (bytes[2 * i] == '\0' && bytes[2 * i + 1] == '\0') {
                units = i;
                break;
            }
        return CodePageToWide(bytes.substr(0, 2 * units), codePage);
    }
    return CodePageToWide(bytes.substr(0, bytes.find('\0')), codePage);
}

// Reads count bytes, bounded by what the stream still holds.
std::string ReadBounded(CFile& stream, uint64_t count)
{
    // A length of 500 with 20 bytes left allocates and reads 20.
    std::string bytes(static_cast<size_t>(std::min(count, GetBytesLeft(stream))), '\0');
    bytes.resize(ReadExact(stream, bytes.data(), bytes.size()));
    return bytes;
}

void WriteWithTerminator(CFile& stream, const std::string& bytes) { stream.Write(bytes.c_str(), bytes.size() + 1); }

} // namespace

std::string ConvertWithinLimit(const std::wstring& text, unsigned codePage, size_t maxBytes)
{
    std::string bytes = WideToCodePage(text, codePage);
    if (bytes.size() <= maxBytes) return bytes;
    // The longest prefix of whole characters whose bytes fit.
    size_t low = 0;
    // Starts from the assumption that each character needs at least one byte, so no more than
    // maxBytes characters can fit.
    size_t high = std::min(text.size(), maxBytes);
    while (low < high) {
        // Rounding up is what ends the loop: with low 2 and high 3, rounding down would try 2
        // forever. Three "é" in UTF-8 with a limit of 5 try 2 characters (4 bytes, fits), then 3
        // (6 bytes, too long), and keep 2.
        const size_t middle = low + (high - low + 1) / 2;
        if (WideToCodePage(std::wstring_view(text).substr(0, middle), codePage).size() <= maxBytes)
            low = middle;
        else
            high = middle - 1;
    }
    return WideToCodePage(std::wstring_view(text).substr(0, low), codePage);
}

void WriteWordLengthString(CFile& stream, const std::wstring& text, unsigned codePage)
{
    const std::string bytes = ConvertWithinLimit(text, codePage, MaxWordLengthStringBytes);
    // The limit of 65,534 leaves room for the zero byte, so the sum is at most 65,535 and does not
    // wrap.
    WriteRawU16(stream, static_cast<uint16_t>(bytes.size() + 1));
    WriteWithTerminator(stream, bytes);
}

void ReadWordLengthString(CFile& stream, std::wstring& text, unsigned codePage)
{
    const uint16_t length = ReadRawU16(stream);
    text = DecodeUpToZero(ReadBounded(stream, length), codePage);
}

std::wstring ReadWordLengthString(CFile& stream, unsigned codePage)
{
    std::wstring text;
    ReadWordLengthString(stream, text, codePage);
    return text;
}

void WriteByteLengthString(CFile& stream, const std::wstring& text)
{
    const std::string bytes = ConvertWithinLimit(text, kCodePageAnsi, MaxByteLengthStringBytes);
    const unsigned char length = static_cast<unsigned char>(bytes.size() + 1);
    stream.Write(&length, 1);
    WriteWithTerminator(stream, bytes);
}

void ReadByteLengthString(CFile& stream, std::wstring& text)
{
    // Starts at 0 so that a stream already at its end yields an empty text.
    unsigned char length = 0;
    ReadExact(stream, &length, 1);
    text = DecodeUpToZero(ReadBounded(stream, length), kCodePageAnsi);
}

std::wstring ReadByteLengthString(CFile& stream)
{
    std::wstring text;
    ReadByteLengthString(stream, text);
    return text;
}

void ReadFixedLengthString(CFile& stream, std::wstring& text, size_t count, unsigned codePage)
{
    text = DecodeUpToZero(ReadBounded(stream, count), codePage);
}

// The reader has to learn the byte count elsewhere, for instance to pass it to
// ReadFixedLengthString.
void WriteStringBytes(CFile& stream, const std::wstring& text, unsigned codePage)
{
    const std::string bytes = WideToCodePage(text, codePage);
    stream.Write(bytes.data(), bytes.size());
}

} // namespace talvorn
